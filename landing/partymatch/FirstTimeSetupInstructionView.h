#pragma once

#include "engine/async/Task.h"
#include "engine/base/Cancellation.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "foundation/messaging/AsyncMessageBroker.h"
#include "foundation/views/EmptyMessage.h"
#include "foundation/views/View.h"

namespace engine {
class Animator;
class GameObject;
}  // namespace engine

namespace Lumo {
class GyroSetupController;
class GyroSetupState;
}  // namespace Lumo

namespace Fizzmoor::Common {

// The device-placement instruction, shown once per installation before the costume setup. With a
// tilt sensor it passes as soon as the smoothed tilt is good and shows a skip button after
// maxWaitingTime; without one it passes after maxWaitingTime. Passing plays the illustration's
// ready animation and then publishes onPlacementPass.
class FirstTimeSetupInstructionView : public View {
public:
    static constexpr const char* kReadyParameter = "ready";
    static constexpr const char* kReadyClip = "Placement_ready";
    static constexpr double kAfterReadySeconds = 3.0;

    engine::Ref<engine::GameObject> skipButton;
    engine::Ref<Lumo::GyroSetupController> gyroSetupController;
    engine::Ref<engine::Animator> statusAnimator;
    float maxWaitingTime = 6.0f;
    AsyncMessageBroker<EmptyMessage> onTapBack;
    AsyncMessageBroker<EmptyMessage> onTapSkip;
    AsyncMessageBroker<EmptyMessage> onPlacementPass;
    engine::CancellationSource cancellationToken;
    bool passedDevicePlacementCheck = false;

    engine::Task<void> StartDetectingDevicePlacement();
    void GyroSetupControllerOnStateUpdated(const Lumo::GyroSetupState& gyroSetupState);
    engine::Task<void> PassDevicePlacementCheck();
    void ShowSkipButton();
    void TapSkipButton() { onTapSkip.Publish(EmptyMessage{}); }
    void TapBackButton() { onTapBack.Publish(EmptyMessage{}); }
    // The back key acts as the back button; the match closes the screen.
    bool OnBackPressed() override;

    void OnStarted() override;
    void OnDestroyed() override;

private:
    engine::Task<void> SkipAfterWait();
    void Unsubscribe();

    engine::EventHandle tiltHandle_{};
    engine::Ref<Lumo::GyroSetupController> subscribedTo_;
};

}  // namespace Fizzmoor::Common
