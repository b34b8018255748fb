/*
 * Moves one cat through its phases with one-way flags: a walk at random speed under its saucer, a
 * drop, then a landing or a walk off. The start settles direction, speed and saucer; contacts turn
 * the cat at walls and set off the pillow, while Jump, Land and WalkAway are called from outside.
 * Each of those three checks its flag first, so a repeated event does nothing, and each sets an
 * animator trigger.
 */
#include "minigames/catstack/CatBehaviour.h"

#include "engine/anim/Animator.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Collision2D.h"
#include "engine/physics2d/FixedJoint2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "gameruntime/definitions/ObjectLabel.h"
#include "minigames/common/UfoBehaviour.h"

#include <fmt/format.h>

#include <glm/gtc/quaternion.hpp>

#include <string_view>
#include <unordered_map>

namespace Fizzmoor::CatStack {
namespace {

// Computes each hash once and keeps it. The map's keys are views, so a name must live as long as
// the map; the callers here pass the class's string constants.
int Hash(const char* name) {
    static std::unordered_map<std::string_view, int> hashes;
    auto found = hashes.find(name);
    if (found == hashes.end()) found = hashes.emplace(name, engine::Animator::StringToHash(name)).first;
    return found->second;
}

void DisableAll(const std::vector<engine::Ref<engine::Component>>& components) {
    for (const auto& component : components) {
        if (component) component->SetEnabled(false);
    }
}

}  // namespace

void CatBehaviour::OnStarted() {
    // A cat at x = -6 walks right; one at x = 6, or at exactly 0, walks left.
    facingDirection = transform().position().x < 0.0f ? 1 : -1;
    Walk();
    // The artwork faces left.
    if (facingDirection == 1) Mirror();
    SetUpEvents();
}

void CatBehaviour::Walk(bool keepFalling) {
    // With the default range of 2 to 5 and facingDirection -1, the speed lies between -5 and -2.
    const float speed = engine::Random::Range(minSpeed, maxSpeed) * static_cast<float>(facingDirection);
    engine::Rigidbody2D* body = rigidbody2d.get();
    if (!body) return;
    body->SetVelocity({speed, keepFalling ? body->velocity().y : 0.0f});
}

void CatBehaviour::Mirror() {
    glm::vec3 scale = transform().localScale();
    scale.x = -scale.x;
    transform().SetLocalScale(scale);
}

void CatBehaviour::SetUpEvents() {
    const auto* label = GetComponent<Common::ObjectLabel>();
    if (!label) return;
    const engine::Prefab* saucer = nullptr;
    if (label->HasLabel(Common::ObjectLabel::Key::PlayerOne)) {
        DisableAll(p2Components);
        saucer = &p1UfoTemplate;
    } else if (label->HasLabel(Common::ObjectLabel::Key::PlayerTwo)) {
        DisableAll(p1Components);
        saucer = &p2UfoTemplate;
    }
    if (!saucer) return;
    // The other player's components are already off here, so a cat without a saucer still answers
    // only its owner.
    if (!saucer->build) {
        engine::LogWarning(fmt::format("CatBehaviour {}: no saucer template; the cat walks on its own",
                                       gameObject().GetSceneObjectPath()));
        return;
    }
    // Made as the cat's child, which is how Jump finds it again through its joint.
    engine::GameObject& ufo = engine::Instantiate(*saucer, &gameObject());
    ufo.transform().SetPosition(transform().position() + glm::vec3(0.0f, kSaucerHeight, 0.0f));
    if (auto* joint = ufo.GetComponent<engine::FixedJoint2D>()) joint->SetConnectedBody(rigidbody2d.get());
}

void CatBehaviour::OnContactBegan2D(const engine::Collision2D& collision) {
    if (!collision.enabled || !collision.collider) return;
    if (collision.collider->CompareTag(kWallTag)) {
        // Only a wall ahead turns the cat: mirroring rebuilds its shapes, and the engine then
        // reports the wall it just turned from again.
        const float ahead = (collision.collider->bounds().center.x - transform().position().x) * static_cast<float>(facingDirection);
        // A cat at x = -1 walking right towards a wall centred at 0 gets 1 and turns. Now facing
        // left, it gets -1 for the same wall and walks on.
        if (ahead <= 0.0f) return;
        facingDirection = -facingDirection;
        Walk(true);
        Mirror();
    } else if (collision.collider->CompareTag(kTargetTag) && !hitPillow) {
        hitPillow = true;
        if (auto* pillow = collision.collider->gameObject().GetComponentInChildren<engine::Animator>()) {
            pillow->SetTrigger(Hash(kCollide));
        }
    }
}

void CatBehaviour::Jump() {
    if (jumped) return;
    jumped = true;
    if (auto* joint = gameObject().GetComponentInChildren<engine::FixedJoint2D>()) {
        engine::GameObject& ufo = joint->gameObject();
        joint->SetConnectedBody(nullptr);
        // The saucer flies on its own from here; as the cat's child it would follow the cat.
        ufo.transform().SetParent(nullptr, true);
        // The negative gravity scale makes the saucer rise instead of fall.
        if (auto* body = ufo.GetComponent<engine::Rigidbody2D>()) body->SetGravityScale(kFloatingSaucerGravity);
        if (auto* behaviour = ufo.GetComponent<Common::UfoBehaviour>()) behaviour->DropCat();
        MoveToCollisionFreeLayer(ufo);
        engine::DestroyImmediate(joint);
    }
    if (engine::Rigidbody2D* body = rigidbody2d.get()) {
        // Without this the walking speed would carry the cat sideways as it falls.
        body->SetVelocity({0.0f, 0.0f});
        body->SetConstraints(engine::RigidbodyConstraints2D::None);
    }
    SetTrigger(kFalling);
}

void CatBehaviour::Land() {
    if (!jumped || landed) return;
    onHitStack.Invoke();
    landed = true;
    SetTrigger(kLandingOnSafely);
}

void CatBehaviour::WalkAway() {
    if (walkingAway) return;
    onHitGround.Invoke();
    walkingAway = true;
    MoveToCollisionFreeLayer(gameObject());
    // Stands a tumbled cat upright in both the transform and the body; clearing the spin keeps it
    // from tipping over again at once.
    transform().SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    if (engine::Rigidbody2D* body = rigidbody2d.get()) {
        body->SetRotation(0.0f);
        body->SetAngularVelocity(0.0f);
    }
    Walk();
    SetTrigger(kLandingFailed);
}

void CatBehaviour::MoveToCollisionFreeLayer(engine::GameObject& object) const {
    const int layer = engine::LayerMask::NameToLayer(kCollisionFreeLayer);
    // Without the layer the object stays on its old one, and the caller's remaining steps still
    // run.
    if (layer < 0) {
        engine::LogError(fmt::format("CatBehaviour {}: no layer named \"{}\"", gameObject().GetSceneObjectPath(),
                                     kCollisionFreeLayer));
        return;
    }
    object.SetLayer(layer);
}

void CatBehaviour::SetTrigger(const char* name) {
    if (engine::Animator* a = animator.get()) a->SetTrigger(Hash(name));
}

}  // namespace Fizzmoor::CatStack
