/*
 * Starts tweens for UI objects, some of them relative to a transform recorded earlier. OnStarted
 * fills the record map and sets isInitialised; the two offset operations refuse to run before
 * that, and they and AnimateToInitLocalPosition look up their record through Recorded. The other
 * operations work from current values and need no record. Durations pass through Seconds and
 * delays follow the same rule, so `instantly` zeroes both.
 */
#include "buildingblocks/beatkit/AnimationController.h"

#include "engine/anim/Tweens.h"
#include "engine/base/Log.h"
#include "engine/ui/CanvasGroup.h"

#include <stdexcept>

namespace Rhythm {
namespace {

// Applies `instantly` and `delay`, returns the tween as the operations hand it out.
engine::TweenPtr Timed(const std::shared_ptr<engine::Tweener>& tween, bool instantly, float delay) {
    // An instant call drops the delay too: a 2 s delay and a 1 s duration both become 0.
    tween->SetDelay(instantly ? 0.0f : delay);
    return tween;
}

float Seconds(bool instantly, float duration) { return instantly ? 0.0f : duration; }

// The callbacks hold a Ref because the text may be destroyed while the tween runs; the getter then
// yields 0 and the setter does nothing. The colour is read anew at each step, so a tint changed
// during the fade is kept and only alpha is overwritten.
engine::TweenPtr FadeText(engine::ui::Text& text, float value, float seconds) {
    engine::Ref<engine::ui::Text> target(&text);
    return engine::Tweens::Fade(
        &text, [target] { return target ? target->color().a : 0.0f; },
        [target](float alpha) {
            if (!target) return;
            glm::vec4 color = target->color();
            color.a = alpha;
            target->SetColor(color);
        },
        value, seconds);
}

}  // namespace

void AnimationController::OnStarted() {
    // Records come first, so that a subclass can call the offset operations from OnInitialized and
    // find its objects in the map.
    UpdateAllInitTransform();
    isInitialised = true;
    OnInitialized();
}

// Null entries are skipped. An object left out of the list keeps its older record, as the map is
// not cleared here.
void AnimationController::UpdateAllInitTransform() {
    for (engine::GameObject* object : GetObjectsForInitPositionRegistration()) {
        if (!object) continue;
        TransformData data;
        data.LoadFromTransform(object->transform());
        initTransformByInstanceId[object->instanceId()] = data;
    }
}

// Throws for an object that was not registered. The reference points into the map, so the callers
// take the vector they need from it at once.
const TransformData& AnimationController::Recorded(const engine::GameObject& obj) const {
    auto found = initTransformByInstanceId.find(obj.instanceId());
    if (found == initTransformByInstanceId.end()) {
        throw std::out_of_range("AnimationController: no recorded transform for " + obj.name());
    }
    return found->second;
}

engine::TweenPtr AnimationController::AnimateLocalMoveWithInitState(engine::GameObject& obj,
                                                                    AnimationDirection direction,
                                                                    const glm::vec3& offset, bool instantly,
                                                                    float duration, float delay) {
    if (!isInitialised) {
        engine::LogWarning(kNotInitialisedWarning);
        return nullptr;
    }
    // Measured from the record, not from where the object is now, so repeated or interrupted runs
    // do not add up their offsets.
    const glm::vec3 recorded = Recorded(obj).localPosition;
    glm::vec3 from, to;
    switch (direction) {
        // With a recorded (10, 0, 0) and an offset of (0, -50, 0), From runs from (10, -50, 0) to
        // (10, 0, 0), and To runs the other way.
        case AnimationDirection::From: from = recorded + offset, to = recorded; break;
        case AnimationDirection::To: from = recorded, to = recorded + offset; break;
        default: throw std::out_of_range("direction");
    }
    // The jump happens at the call even with a delay, so the object waits at its starting point
    // until the tween begins.
    obj.transform().SetLocalPosition(from);
    auto tween = engine::Tweens::LocalMove(obj.transform(), to, Seconds(instantly, duration));
    tween->SetEase(defaultEase);
    return Timed(tween, instantly, delay);
}

engine::TweenPtr AnimationController::AnimateEulerAngleFromInitState(engine::GameObject& obj,
                                                                     AnimationDirection direction,
                                                                     const glm::vec3& offset, bool instantly,
                                                                     float duration, float delay) {
    if (!isInitialised) {
        engine::LogWarning(kNotInitialisedWarning);
        return nullptr;
    }
    // Angles are added per axis without wrapping: a recorded z of 350 and an offset of 20 give To
    // an end value of 370.
    const glm::vec3 recorded = Recorded(obj).localEulerAngles;
    glm::vec3 from, to;
    switch (direction) {
        case AnimationDirection::From: from = recorded + offset, to = recorded; break;
        case AnimationDirection::To: from = recorded, to = recorded + offset; break;
        default: return nullptr;
    }
    obj.transform().SetLocalEulerAngles(from);
    auto tween = engine::Tweens::LocalRotate(obj.transform(), to, Seconds(instantly, duration));
    tween->SetEase(defaultEase);
    return Timed(tween, instantly, delay);
}

// Starts from wherever the object is now. There is no isInitialised check, so an object not yet
// recorded ends in the exception from Recorded, not in a warning.
engine::TweenPtr AnimationController::AnimateToInitLocalPosition(engine::GameObject& obj, bool instantly,
                                                                 float duration, float delay) {
    auto tween = engine::Tweens::LocalMove(obj.transform(), Recorded(obj).localPosition, Seconds(instantly, duration));
    tween->SetEase(defaultEase);
    return Timed(tween, instantly, delay);
}

engine::TweenPtr AnimationController::AnimateAlpha(engine::GameObject& obj, float value, bool instantly,
                                                   float duration, float delay) {
    auto* group = obj.GetComponent<engine::ui::CanvasGroup>();
    if (!group) {
        engine::LogError("AnimationController: no canvas group on " + obj.name() + " to fade");
        return nullptr;
    }
    engine::Ref<engine::ui::CanvasGroup> target(group);
    auto tween = engine::Tweens::Fade(
        group, [target] { return target ? target->alpha() : 0.0f; },
        [target](float alpha) {
            if (target) target->SetAlpha(alpha);
        },
        value, Seconds(instantly, duration));
    tween->SetEase(defaultEase);
    return Timed(tween, instantly, delay);
}

engine::TweenPtr AnimationController::AnimateAlpha(engine::ui::Text& text, float value, bool instantly,
                                                   float duration, float delay) {
    engine::TweenPtr tween = FadeText(text, value, Seconds(instantly, duration));
    tween->SetEase(defaultEase);
    tween->SetDelay(instantly ? 0.0f : delay);
    return tween;
}

engine::TweenPtr AnimationController::AnimateAlphaFrom(engine::GameObject& obj, float from, float to, bool instantly,
                                                       float duration, float delay) {
    // Without a canvas group this step is skipped, and AnimateAlpha logs the error and returns
    // null.
    if (auto* group = obj.GetComponent<engine::ui::CanvasGroup>()) group->SetAlpha(from);
    return AnimateAlpha(obj, to, instantly, duration, delay);
}

engine::TweenPtr AnimationController::AnimateAlphaFrom(engine::ui::Text& text, float from, float to, bool instantly,
                                                       float duration, float delay) {
    // Alpha changes at once, before the delay, so the text shows `from` while the fade waits; red,
    // green and blue are kept.
    glm::vec4 color = text.color();
    color.a = from;
    text.SetColor(color);
    return AnimateAlpha(text, to, instantly, duration, delay);
}

engine::TweenPtr AnimationController::AnimateLocalMoveX(engine::GameObject& obj, float x, bool instantly,
                                                        float duration, float delay) {
    // No ease is set on the plain moves, so defaultEase has no effect on them.
    return Timed(engine::Tweens::LocalMoveX(obj.transform(), x, Seconds(instantly, duration)), instantly, delay);
}

engine::TweenPtr AnimationController::AnimateLocalMoveY(engine::GameObject& obj, float y, bool instantly,
                                                        float duration, float delay) {
    return Timed(engine::Tweens::LocalMoveY(obj.transform(), y, Seconds(instantly, duration)), instantly, delay);
}

engine::TweenPtr AnimationController::AnimateLocalMove(engine::GameObject& obj, const glm::vec3& position,
                                                       bool instantly, float duration, float delay) {
    return Timed(engine::Tweens::LocalMove(obj.transform(), position, Seconds(instantly, duration)), instantly, delay);
}

}  // namespace Rhythm
