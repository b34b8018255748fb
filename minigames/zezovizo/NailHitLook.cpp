/*
 * Derives a nail's jolt, squash and flash from its animator's state instead of keeping a timer.
 * Controller builds the two-state machine, Strength turns progress through the hit clip into a
 * factor from 1 down to 0, and OnFrame applies that factor. At strength 0 the same formulas give
 * the rest pose, so no separate reset is needed.
 */
#include "minigames/zezovizo/NailHitLook.h"

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/render/ShapeRenderer.h"

#include <algorithm>
#include <cmath>

namespace Fizzmoor::NailedIt {

std::shared_ptr<engine::AnimatorController> NailHitLook::Controller() {
    using engine::AnimatorCondition;
    engine::AnimatorStateTransition hit{"", kHitState, {{AnimatorCondition::Mode::If, kHitTrigger, 0.0f}}};
    // The default hit cooldown of 0.1 s is shorter than the 0.25 s clip, so a second hit can
    // arrive while the state is still playing.
    hit.canTransitionToSelf = true;
    return engine::AnimatorController::Create(
        "Nail", {{kHitTrigger, engine::AnimatorControllerParameterType::Trigger}},
        {{"Idle", 1.0f, 30.0f, true, {}}, {kHitState, kHitSeconds, 30.0f, false, {}}},
        {{"Idle", "Idle"}, {kHitState, kHitState}}, {hit, {kHitState, "Idle", {}, true, 1.0f}}, "Idle");
}

float NailHitLook::Strength() const {
    const engine::Animator* a = animator.get();
    if (!a) return 0.0f;
    const engine::AnimatorStateInfo state = a->GetCurrentAnimatorStateInfo();
    if (!state.IsName(kHitState)) return 0.0f;
    // A sharp blow that eases back out.
    const float t = std::clamp(state.normalizedTime, 0.0f, 1.0f);
    // Squaring makes the fall steep at first and flat at the end: halfway through the clip,
    // strength is already down to 0.25.
    return (1.0f - t) * (1.0f - t);
}

void NailHitLook::OnFrame() {
    const float s = Strength();
    // Absolute values are written each frame, so the jolt can't add up. This also overwrites any
    // local offset of the picture, so the nail has to be placed through a parent. At full strength
    // the head is 1.3 wide and 0.55 tall.
    if (engine::GameObject* p = picture.get()) p->transform().SetLocalPosition({0.0f, -kJolt * s, 0.0f});
    if (engine::GameObject* h = head.get()) h->transform().SetLocalScale({1.0f + 0.3f * s, 1.0f - 0.45f * s, 1.0f});
    if (engine::ShapeRenderer* shape = headShape.get()) {
        // Blends at most 70% of the way to the flash colour: a channel of 0.2 with a flash of 1.0
        // peaks at 0.76. Alpha stays that of the head.
        shape->color = engine::Color(headColour.r + (flashColour.r - headColour.r) * 0.7f * s,
                                     headColour.g + (flashColour.g - headColour.g) * 0.7f * s,
                                     headColour.b + (flashColour.b - headColour.b) * 0.7f * s, headColour.a);
    }
}

}  // namespace Fizzmoor::NailedIt
