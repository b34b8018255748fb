/*
 * Waits for the device to be placed well and then announces it. With a usable gyro controller,
 * tilt updates decide and a timer only brings up the skip button; otherwise the timer alone leads
 * to the pass. Both ways end in PassDevicePlacementCheck, which plays the ready animation before
 * it publishes. One cancellation source serves the timers, so a pass by tilt or the destruction of
 * the screen stops them.
 */
#include "landing/partymatch/FirstTimeSetupInstructionView.h"

#include "bodytracking/motion/GyroSetupController.h"
#include "bodytracking/motion/GyroSetupState.h"
#include "engine/anim/Animator.h"
#include "engine/async/Awaitables.h"
#include "engine/core/GameObject.h"

namespace Fizzmoor::Common {

void FirstTimeSetupInstructionView::OnStarted() {
    StartDetectingDevicePlacement().Forget("placement detection");
    if (engine::GameObject* skip = skipButton.get()) skip->SetActive(false);
}

void FirstTimeSetupInstructionView::OnDestroyed() {
    View::OnDestroyed();
    cancellationToken.Cancel();
    Unsubscribe();
}

bool FirstTimeSetupInstructionView::OnBackPressed() {
    TapBackButton();
    return false;
}

void FirstTimeSetupInstructionView::Unsubscribe() {
    // The handle is removed from the controller it was added to, which is remembered apart from
    // the public field. A second call finds an empty reference and does nothing, as when the
    // screen is destroyed after a pass.
    if (Lumo::GyroSetupController* gyro = subscribedTo_.get()) gyro->StateUpdated.Remove(tiltHandle_);
    subscribedTo_.reset();
}

engine::Task<void> FirstTimeSetupInstructionView::SkipAfterWait() {
    // Cancelling makes the wait throw, so the button does not appear once the tilt has passed.
    co_await engine::Delay(maxWaitingTime, cancellationToken.Token());
    ShowSkipButton();
}

engine::Task<void> FirstTimeSetupInstructionView::StartDetectingDevicePlacement() {
    Lumo::GyroSetupController* gyro = gyroSetupController.get();
    // A device with a tilt sensor (the check is not simulating one).
    if (gyro && !gyro->IsInAutoMode()) {
        tiltHandle_ = gyro->StateUpdated.Add(
            [this](const Lumo::GyroSetupState& state) { GyroSetupControllerOnStateUpdated(state); }, this);
        subscribedTo_ = gyro;
        SkipAfterWait().Forget("placement skip button");
        co_return;
    }
    try {
        co_await engine::Delay(maxWaitingTime, cancellationToken.Token());
    } catch (const engine::OperationCanceledException&) {
        co_return;  // the screen went away
    }
    co_await PassDevicePlacementCheck();
}

void FirstTimeSetupInstructionView::GyroSetupControllerOnStateUpdated(const Lumo::GyroSetupState& state) {
    // Updates keep coming while the tilt is good; the flag lets only the first good one start the
    // pass.
    if (passedDevicePlacementCheck || !state.isGoodTiltSmoothed) return;
    cancellationToken.Cancel();
    PassDevicePlacementCheck().Forget("placement pass");
    Unsubscribe();
}

engine::Task<void> FirstTimeSetupInstructionView::PassDevicePlacementCheck() {
    passedDevicePlacementCheck = true;
    // Three seconds, plus the length of the ready clip if the animator has one: a 2 second clip
    // gives 5 seconds. Without an animator or that clip the three seconds stand alone.
    double wait = kAfterReadySeconds;
    if (engine::Animator* animator = statusAnimator.get()) {
        animator->SetBool(kReadyParameter, true);
        if (const auto& controller = animator->runtimeAnimatorController()) {
            for (const auto& clip : controller->animationClips()) {
                if (clip.name == kReadyClip) {
                    wait += clip.length;
                    break;
                }
            }
        }
    }
    // Not tied to the screen's timers; bound to its lifetime only, so a destroyed screen passes nothing.
    co_await engine::Delay(wait, destroyCancellationToken());
    onPlacementPass.Publish(EmptyMessage{});
}

void FirstTimeSetupInstructionView::ShowSkipButton() {
    if (engine::GameObject* skip = skipButton.get()) skip->SetActive(true);
}

}  // namespace Fizzmoor::Common
