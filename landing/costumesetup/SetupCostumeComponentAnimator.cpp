/*
 * Fires a costume part's animator triggers as the part reports its node lost and found. OnStarted
 * sets "appear" and hooks both handlers to the part; OnDestroyed unhooks them from that same part.
 */
#include "landing/costumesetup/SetupCostumeComponentAnimator.h"

#include "buildingblocks/costumes/CostumeComponent.h"
#include "engine/anim/Animator.h"

namespace Fizzmoor::Common {

void SetupCostumeComponentAnimator::OnStarted() {
    if (engine::Animator* target = animator.get()) target->SetTrigger(kAppearTrigger);
    CostumeComponent* part = costumeComponent.get();
    if (!part) return;
    lostHandle_ = part->nodeNotDetectedForSeconds.Add([this](float seconds) { OnNodeNotDetected(seconds); }, this);
    backHandle_ = part->nodeRedetectedAfterSeconds.Add([this](float seconds) { OnNodeRedetected(seconds); }, this);
    // Remembers the part that holds the handles, because costumeComponent is public and may point
    // elsewhere by the time OnDestroyed removes them.
    subscribedTo_ = part;
}

void SetupCostumeComponentAnimator::OnDestroyed() {
    if (CostumeComponent* part = subscribedTo_.get()) {
        part->nodeNotDetectedForSeconds.Remove(lostHandle_);
        part->nodeRedetectedAfterSeconds.Remove(backHandle_);
    }
    subscribedTo_.reset();
}

void SetupCostumeComponentAnimator::OnNodeNotDetected(float seconds) {
    // With a delay of 1 s, a report of 0.5 s is ignored and one of exactly 1 s counts as missing.
    if (seconds < delayBeforeSignalMissing) return;
    isMissing = true;
    if (engine::Animator* target = animator.get()) target->SetTrigger(kMissingTrigger);
}

void SetupCostumeComponentAnimator::OnNodeRedetected(float) {
    if (!isMissing) return;
    if (engine::Animator* target = animator.get()) target->SetTrigger(kPartialTrigger);
}

}  // namespace Fizzmoor::Common
