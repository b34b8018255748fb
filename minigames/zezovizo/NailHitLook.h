#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/render/Color.h"

#include <memory>

namespace engine {
class Animator;
class AnimatorController;
class ShapeRenderer;
}  // namespace engine

namespace Fizzmoor::NailedIt {

// Shows a nail's "hit" animation: while its animator plays the state "Hit", the nail jolts down,
// its head flattens and flashes, easing back by the end of the clip. Main thread; every frame.
class NailHitLook : public engine::Component {
public:
    static constexpr const char* kHitTrigger = "hit";
    static constexpr const char* kHitState = "Hit";
    // Seconds of the hit clip.
    static constexpr float kHitSeconds = 0.25f;
    // World units the nail jolts down at the height of the blow.
    static constexpr float kJolt = 0.12f;

    // Idle, and Hit on the trigger "hit" (again from the start on every further hit), back to Idle
    // when the clip ends.
    static std::shared_ptr<engine::AnimatorController> Controller();

    engine::Ref<engine::Animator> animator;
    // The nail's picture (jolted) and its head (flattened and flashed).
    engine::Ref<engine::GameObject> picture;
    engine::Ref<engine::GameObject> head;
    engine::Ref<engine::ShapeRenderer> headShape;
    engine::Color headColour;
    engine::Color flashColour = engine::Color::White();

    // 0 at rest, 1 at the height of the blow.
    float Strength() const;

    void OnFrame() override;
};

}  // namespace Fizzmoor::NailedIt
