/*
 * Steers a striker and answers its collisions. Each frame looks the puck up by tag, measures the
 * offset from the striker's own position, and applies the flip and then the turn to the rotation
 * container. A collision takes a separate path: it sets the animator trigger, raises both events
 * and then rewrites the player labels on the puck.
 */
#include "minigames/airhockey/HockeyPlayerBehaviour.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Collision2D.h"
#include "engine/time/Time.h"

#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>

namespace Fizzmoor::AirHockey {
namespace {

using Key = Fizzmoor::Common::ObjectLabel::Key;

const int kAttackId = engine::Animator::StringToHash(HockeyPlayerBehaviour::kAttack);

// The signed shortest turn from `from` to `to`, degrees in (-180, 180].
float DeltaAngle(float from, float to) {
    // The remainder lies strictly between -360 and 360, so one correction is enough: from 350 to
    // 10 gives -340, then 20.
    float delta = std::fmod(to - from, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    if (delta <= -180.0f) delta += 360.0f;
    return delta;
}

}  // namespace

void HockeyPlayerBehaviour::OnFrame() {
    const engine::GameObject* puck = engine::GameObject::FindWithTag(kBallTag);
    engine::GameObject* container = rotationContainer.get();
    if (!puck || !container) return;
    const glm::vec3 d = puck->transform().position() - transform().position();
    engine::Transform& turn = container->transform();
    const double now = engine::Time::time();
    if (now - lastFlipRotationTime >= delayBetweenFlipRotation) {
        const float wanted = d.x < 0.0f ? -1.0f : 1.0f;
        glm::vec3 scale = turn.localScale();
        // The wait restarts only when the scale really changes, so a puck staying on one side does
        // not delay the next flip.
        if (std::abs(wanted - scale.y) > 0.005f) lastFlipRotationTime = now;
        scale.y = wanted;
        turn.SetLocalScale(scale);
    }
    const float target = glm::degrees(std::atan2(d.y, d.x));
    const glm::vec3 euler = turn.eulerAngles();
    const float delta = DeltaAngle(euler.z, target);
    const float step = std::clamp(delta, -rotateSpeed, rotateSpeed);
    turn.SetEulerAngles({euler.x, euler.y, euler.z + step});
}

void HockeyPlayerBehaviour::SlapAtPuckIfNeeded(engine::Collider2D& collider) {
    if (!collider.gameObject().CompareTag(kBallTag)) return;
    if (engine::Animator* a = animator.get()) a->SetTrigger(kAttackId);
    onSlapAtPuck.Invoke();
}

void HockeyPlayerBehaviour::OnContactBegan2D(const engine::Collision2D& collision) {
    if (!collision.collider || !collision.collider->gameObject().CompareTag(kBallTag)) return;
    engine::GameObject& puck = collision.collider->gameObject();
    // Listeners of both events run before the labels change, so they still find the previous
    // toucher on the puck.
    SlapAtPuckIfNeeded(*collision.collider);
    onContactedPuck.Invoke();
    auto* label = puck.GetComponent<Fizzmoor::Common::ObjectLabel>();
    if (!label) label = &puck.AddComponent<Fizzmoor::Common::ObjectLabel>();
    // Other labels stay, and the check below keeps a repeated touch from adding a duplicate.
    label->RemoveLabel(playerLabel == Key::PlayerOne ? Key::PlayerTwo : Key::PlayerOne);
    if (!label->HasLabel(playerLabel)) label->AddLabel(playerLabel);
}

}  // namespace Fizzmoor::AirHockey
