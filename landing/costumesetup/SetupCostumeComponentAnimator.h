#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"

namespace engine {
class Animator;
}

namespace Fizzmoor::Common {

class CostumeComponent;

// The small animator of a costume part during setup: "appear" at start, "missing" once the part's
// node has been lost for delayBeforeSignalMissing seconds, "partial" when it comes back after that.
class SetupCostumeComponentAnimator : public engine::Component {
public:
    static constexpr const char* kAppearTrigger = "appear";
    static constexpr const char* kMissingTrigger = "missing";
    static constexpr const char* kPartialTrigger = "partial";
    static constexpr const char* kReadyTrigger = "ready";  // named, never set

    engine::Ref<engine::Animator> animator;
    engine::Ref<CostumeComponent> costumeComponent;
    float delayBeforeSignalMissing = 0.0f;
    bool isMissing = false;

    void OnNodeNotDetected(float seconds);
    void OnNodeRedetected(float seconds);

    void OnStarted() override;
    void OnDestroyed() override;

private:
    engine::EventHandle lostHandle_{};
    engine::EventHandle backHandle_{};
    engine::Ref<CostumeComponent> subscribedTo_;
};

}  // namespace Fizzmoor::Common
