#pragma once

#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"

#include <cstdint>
#include <optional>

namespace engine {
class Collider2D;
class GameObject;
}  // namespace engine

namespace Fizzmoor::Common {
class Collider2DForwarder;
}

namespace Fizzmoor::LettuceLion {

// One lion's catch-and-eat cycle. Waiting, a flying lettuce (tagged "Ball") that enters the mouth
// is caught: the flying one is destroyed, an edible lettuce is made in the mouth, held there by the
// boundary for `boundaryAssistDuration` seconds and by the teeth after that. It is eaten when its
// hit points run out (`onLettuceEaten`), or lost when it falls out of the mouth area; either way
// the lion waits again. While eating, other lettuces fly on.
class LionHead : public engine::Component {
public:
    enum class State : int32_t { Waiting = 0, Eating = 1 };

    static constexpr const char* kBallTag = "Ball";
    static constexpr const char* kReleaseBoundary = "ReleaseLettuceBoundaryAssistIfNeeded";

    engine::Ref<Fizzmoor::Common::Collider2DForwarder> mouthTarget;
    engine::Ref<engine::GameObject> lettuceBoundary;
    // An edible lettuce (LettuceEdibleBehaviour).
    std::optional<engine::Prefab> lettuceTemplate;
    engine::Ref<engine::GameObject> teeth;
    float boundaryAssistDuration = 1.5f;
    engine::Event<> onCaptureLettuce;
    engine::Event<> onLettuceEaten;
    engine::Ref<engine::GameObject> lastTouchedLettuce;
    State state = State::Waiting;
    std::optional<double> lastCaptureTime;

    LionHead();

    void OnMouthTargetEntered(engine::Collider2D& lettuceCandidate);
    void OnCaptureLettuce();
    void ReleaseLettuceBoundaryAssistIfNeeded();
    void OnNewLettuceExitNest(engine::GameObject& lettuce);
    void HandleLettuceEaten(engine::GameObject& lettuce);
    // The edible lettuce in the mouth, while eating.
    engine::GameObject* currentLettuce() const { return currentLettuce_.get(); }

    void OnStarted() override;

private:
    void SetMouthShown(bool boundary, bool teethShown);

    engine::Ref<engine::GameObject> currentLettuce_;
};

}  // namespace Fizzmoor::LettuceLion
