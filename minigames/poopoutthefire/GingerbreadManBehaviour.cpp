/*
 * Moves one gingerbread runner and ends its life in one of two ways. Contacts with the ground and
 * the walls set its speed and direction until a save or a burn stops it. Both endings are
 * coroutines that play an animation, wait and destroy the object, and they report through events
 * that others subscribe to. The flags isSaved and burning_ settle which ending wins and keep each
 * from starting twice. For a save, the player who hit the runner must be set first.
 */
#include "minigames/poopoutthefire/GingerbreadManBehaviour.h"

#include "engine/anim/Animator.h"
#include "engine/async/Awaitables.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/Collision2D.h"
#include "engine/physics2d/Rigidbody2D.h"

namespace Fizzmoor::PoopOutTheFire {
namespace {

const int kDieId = engine::Animator::StringToHash(GingerbreadManBehaviour::kDie);
const int kSavedId = engine::Animator::StringToHash(GingerbreadManBehaviour::kSaved);
const int kWalkId = engine::Animator::StringToHash(GingerbreadManBehaviour::kWalk);

}  // namespace

void GingerbreadManBehaviour::OnCreated() {
    // References that were wired beforehand are kept; only missing ones are looked up on the same
    // object.
    if (!boxCollider) boxCollider = GetComponent<engine::BoxCollider2D>();
    if (!rigidbody2d) rigidbody2d = GetComponent<engine::Rigidbody2D>();
}

void GingerbreadManBehaviour::Trigger(int id) {
    if (engine::Animator* a = animator.get()) a->SetTrigger(id);
}

void GingerbreadManBehaviour::OnContactBegan2D(const engine::Collision2D& collision) {
    if (!collision.gameObject) return;
    const bool ground = collision.gameObject->CompareTag(kGroundTag);
    const bool wall = collision.gameObject->CompareTag(kWallTag);
    if (!ground && !wall) return;
    // Drawn anew at each ground or wall contact, so a runner can change pace when it turns.
    const float speed = engine::Random::Range(runningSpeed, maxRunningSpeed);
    // Ties the legs to the pace: a speed of 2 plays the animation at 1, a speed of 4 at 2.
    if (engine::Animator* a = animator.get()) a->SetSpeed(speed / 2.0f);
    engine::Rigidbody2D* body = rigidbody2d.get();
    if (ground) {
        if (body) {
            body->SetVelocity({speed * static_cast<float>(initialDirection), 0.0f});
            // Once landed, the runner needs no gravity: it moves on level with a vertical speed of
            // zero.
            body->SetGravityScale(0.0f);
        }
        return;
    }
    // Direction and picture must flip together, or the runner would slide backwards.
    initialDirection = -initialDirection;
    if (body) body->SetVelocity({speed * static_cast<float>(initialDirection), 0.0f});
    ChangeFacingDirection();
}

// Only remembers the player. Save reads it for the event and for the side to walk to, so this has
// to come before SavedLife.
void GingerbreadManBehaviour::SetHitByPlayerOne() { hitPlayer = HitPlayer::Player1; }

void GingerbreadManBehaviour::SetHitByPlayerTwo() { hitPlayer = HitPlayer::Player2; }

void GingerbreadManBehaviour::SavedLife() { Save().Forget("GingerbreadManBehaviour.Save"); }

void GingerbreadManBehaviour::BurntIntoAshes() { Burn().Forget("GingerbreadManBehaviour.Burn"); }

void GingerbreadManBehaviour::StopRunning() {
    // Without its collider the runner meets no more walls, hands or fire, so nothing turns it
    // round during the ending.
    if (engine::BoxCollider2D* box = boxCollider.get()) box->SetEnabled(false);
    if (engine::Rigidbody2D* body = rigidbody2d.get()) body->SetVelocity({0.0f, 0.0f});
}

void GingerbreadManBehaviour::ChangeFacingDirection() {
    glm::vec3 scale = transform().localScale();
    scale.x = -scale.x;
    transform().SetLocalScale(scale);
}

engine::Task<void> GingerbreadManBehaviour::Save() {
    // A second save (two hands in one step) must not report the runner twice.
    if (isSaved) co_return;
    // Set before the first wait, so that a second call and a running Burn both see it.
    isSaved = true;
    StopRunning();
    // Kept in a local, so a later hit during the wait can't change the side the runner walks to.
    const bool byPlayerOne = hitPlayer == HitPlayer::Player1;
    if (byPlayerOne) savedByPlayerOne.Invoke();
    else if (hitPlayer == HitPlayer::Player2) savedByPlayerTwo.Invoke();
    Trigger(kSavedId);
    const engine::CancellationToken token = destroyCancellationToken();
    co_await engine::Delay(kSavedSeconds, token);
    Trigger(kWalkId);
    // Player one's side is the left. An unknown saver fires neither event, and the runner walks
    // off to the right.
    const int32_t direction = byPlayerOne ? -1 : 1;
    // Flips the picture only if needed: a runner heading right (1) that player one saves (-1)
    // turns, one already heading left doesn't.
    if (direction != initialDirection) {
        initialDirection = direction;
        ChangeFacingDirection();
    }
    if (engine::Rigidbody2D* body = rigidbody2d.get()) body->SetVelocity({walkingSpeed * static_cast<float>(direction), 0.0f});
    // Together with the cheer, the runner is removed about 11 s after the save.
    co_await engine::Delay(kWalkOffSeconds, token);
    engine::Destroy(&gameObject());
}

engine::Task<void> GingerbreadManBehaviour::Burn() {
    if (isSaved || burning_) co_return;
    burning_ = true;
    StopRunning();
    Trigger(kDieId);
    co_await engine::Delay(kBurnSeconds, destroyCancellationToken());
    // Saved while it burnt: the save keeps it.
    if (isSaved) co_return;
    // Raised before the object is destroyed, so that listeners can still read its position.
    burntIntoAshes.Invoke();
    engine::Destroy(&gameObject());
}

}  // namespace Fizzmoor::PoopOutTheFire
