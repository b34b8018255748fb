#pragma once

#include "buildingblocks/beatkit/TransformData.h"
#include "engine/anim/Ease.h"
#include "engine/anim/Tween.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

#include <glm/glm.hpp>

#include <unordered_map>
#include <vector>

namespace Rhythm {

// Records the transforms of a set of UI objects at its start and animates them to or from those
// states. A subclass names the objects (GetObjectsForInitPositionRegistration) and may record
// again after laying out new ones. Every operation returns the started tween (null when it starts
// none), so a caller can chain or await it; with `instantly` its duration and delay are 0, so it
// jumps at the next tween update. Main thread.
class AnimationController : public engine::Component {
public:
    enum class AnimationDirection : int32_t { From = 0, To = 1 };

    static constexpr const char* kNotInitialisedWarning = "The method is called without initialisation.";

    // Instance id to the recorded transform.
    std::unordered_map<int, TransformData> initTransformByInstanceId;
    // For subclasses; the operations take their duration as an argument.
    float defaultAnimationDuration = 1.0f;
    engine::Ease defaultEase = engine::Ease::InOutQuad;
    bool isInitialised = false;

    void OnStarted() override;
    virtual void OnInitialized() {}
    virtual std::vector<engine::GameObject*> GetObjectsForInitPositionRegistration() = 0;

    // Records every registered object's transform under its instance id (replacing older records).
    void UpdateAllInitTransform();
    bool IsInitialised() const { return isInitialised; }

    // From: jumps to the recorded local position + offset and moves back to it; To: from the
    // recorded position to it + offset. With defaultEase, after `delay`. Null with the warning
    // "The method is called without initialisation." before the start; std::out_of_range
    // ("direction") for another direction, and for an object without a record.
    engine::TweenPtr AnimateLocalMoveWithInitState(engine::GameObject& obj, AnimationDirection direction,
                                                   const glm::vec3& offset, bool instantly, float duration,
                                                   float delay = 0.0f);
    // The same with the recorded local Euler angles and a rotation; null for another direction.
    engine::TweenPtr AnimateEulerAngleFromInitState(engine::GameObject& obj, AnimationDirection direction,
                                                    const glm::vec3& offset, bool instantly, float duration,
                                                    float delay = 0.0f);
    // To the recorded local position; std::out_of_range for an object without a record.
    engine::TweenPtr AnimateToInitLocalPosition(engine::GameObject& obj, bool instantly, float duration,
                                                float delay = 0.0f);
    // Fades the object's canvas group (null when it has none), or a text's alpha, with defaultEase.
    engine::TweenPtr AnimateAlpha(engine::GameObject& obj, float value, bool instantly, float duration,
                                  float delay = 0.0f);
    engine::TweenPtr AnimateAlpha(engine::ui::Text& text, float value, bool instantly, float duration,
                                  float delay = 0.0f);
    // The same after first setting the alpha to `from`.
    engine::TweenPtr AnimateAlphaFrom(engine::GameObject& obj, float from, float to, bool instantly, float duration,
                                      float delay = 0.0f);
    engine::TweenPtr AnimateAlphaFrom(engine::ui::Text& text, float from, float to, bool instantly, float duration,
                                      float delay = 0.0f);
    // To a local coordinate or position after `delay`, with the tweening library's default ease.
    engine::TweenPtr AnimateLocalMoveX(engine::GameObject& obj, float x, bool instantly, float duration,
                                       float delay = 0.0f);
    engine::TweenPtr AnimateLocalMoveY(engine::GameObject& obj, float y, bool instantly, float duration,
                                       float delay = 0.0f);
    engine::TweenPtr AnimateLocalMove(engine::GameObject& obj, const glm::vec3& position, bool instantly,
                                      float duration, float delay = 0.0f);

private:
    const TransformData& Recorded(const engine::GameObject& obj) const;
};

}  // namespace Rhythm
