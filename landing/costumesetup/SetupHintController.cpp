/*
 * Turns camera detections into a last-seen time per body node, and those times into what the
 * player sees. OnPoseDetected writes the times; OnPhysicsStep reads them, first for a full reset,
 * then for the silhouette, then for the part animators and the hint panel, so the panel works with
 * the state just set. State changes here go through SetState, and both slides share slide_, so one
 * tween at a time moves the panel. In the time fields 0 means "never seen", "not shown" or "not
 * started", which is why Reset can simply zero them.
 */
#include "landing/costumesetup/SetupHintController.h"

#include "bodytracking/detection/CvDetectionManager.h"
#include "bodytracking/records/PoseDetection.h"
#include "buildingblocks/followers/PoseNodeExtensions.h"
#include "engine/anim/Animator.h"
#include "engine/anim/Tweens.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "gameruntime/definitions/PlayerExtensions.h"
#include "landing/costumesetup/CostumeSetupPlayerContainer.h"

namespace Fizzmoor::Common {

namespace {

using Part = BodyIndicatorBodyPart;
using Ext = PlayerHintBodyPartExtensions;

// The earliest entry that is not present becomes the hint: with the left arm (index 2) and the
// right leg (index 6) both lost, the bubble names the arm. The first seven entries match
// allAnimators index by index, so both orders must change together. All, at index 7, has no
// animator and stands last so that a single part is named before the whole body.
constexpr std::array<Part, 8> kIndicatorOrder{Part::Head,    Part::Chest,   Part::LeftArm,  Part::RightArm,
                                               Part::Hips,    Part::LeftLeg, Part::RightLeg, Part::All};

float SetupHintControllerNow() { return static_cast<float>(engine::Time::time()); }

}  // namespace

const char* SetupHintController::animationIdForState(SilhouetteAnimationState value) {
    switch (value) {
        case SilhouetteAnimationState::NullBody: return "nullbody";
        case SilhouetteAnimationState::Missing: return "missing";
        case SilhouetteAnimationState::Detected: return "detected";
        case SilhouetteAnimationState::Ready: return "ready";
    }
    return "nullbody";
}

void SetupHintController::OnCreated() {
    cvDetectionManager = engine::FindObjectOfType<Lumo::CvDetectionManager>(true);
    allAnimators = {headAnimator, chestAnimator, leftArmAnimator, rightArmAnimator,
                    hipsAnimator, leftLegAnimator, rightLegAnimator};
    // Seeds an entry for each node, because AllNodesDetectedWithinNSeconds throws when the lookup
    // lacks one of the part's nodes.
    for (int32_t node : Ext::RequiredPoseNodeIndices(Part::All)) poseNodeLastDetectedTime[node] = 0.0f;
    // The pivot as laid out is the place SlideOut returns to, so it has to be read before a slide
    // moves the panel.
    if (engine::ui::RectTransform* panel = bodyIndicatorTransform.get()) bodyIndicatorStartPosition = panel->pivot();
    bodyIndicatorEndPosition = player == Agent::PlayerOne ? glm::vec2{0.0f, 0.0f} : glm::vec2{1.0f, 0.0f};
}

void SetupHintController::OnStarted() {
    if (Lumo::CvDetectionManager* manager = cvDetectionManager.get()) {
        poseHandle_ = manager->capturePoseDetection.Add(
            [this](const std::shared_ptr<Lumo::PoseDetection>& detection) {
                if (detection) OnPoseDetected(*detection);
            },
            this);
        subscribed_ = true;
    }
    // Both start delays, for the silhouette and for the hint panel, count from here. Reset leaves
    // this time alone, so they don't run again for the next player.
    startSetupTime = SetupHintControllerNow();
}

void SetupHintController::OnDestroyed() {
    if (subscribed_) {
        if (Lumo::CvDetectionManager* manager = cvDetectionManager.get()) manager->capturePoseDetection.Remove(poseHandle_);
        subscribed_ = false;
    }
    // The slide's completion handler writes to this controller, so the tween must not outlive it.
    KillSlide();
}

void SetupHintController::OnPoseDetected(const Lumo::PoseDetection& detection) {
    std::shared_ptr<Lumo::PlayerPose> playerPose = detection.GetPlayerPose(PlayerExtensions::Index(player));
    // Without a pose the times stay as they are, and the player counts as lost once they have aged
    // past the windows.
    if (!playerPose || !playerPose->pose) return;
    const float now = SetupHintControllerNow();
    bool anySeen = false;
    for (int32_t node : Ext::RequiredPoseNodeIndices(Part::All)) {
        const auto& poseNode = playerPose->pose->nodes[static_cast<size_t>(node)];
        if (!poseNode || !PoseNodeExtensions::IsDetectedAndValidForAgent(*poseNode, player, detection.frameSize)) continue;
        anySeen = true;
        poseNodeLastDetectedTime[node] = now;
    }
    // Keeps the time of the first sighting; later frames don't move it until UpdateSilhouette or
    // Reset sets it back to 0.
    if (startDetectionTime == 0.0f && anySeen) startDetectionTime = now;
}

void SetupHintController::OnPhysicsStep() {
    const float now = SetupHintControllerNow();
    // After a reset all times are 0, which counts as not detected, so without this test Reset
    // would run again on each step while nobody is there.
    if (state.Value() != SilhouetteAnimationState::NullBody) {
        // A player who has been ready gets the cushion on top of the 5 s: a cushion of 2 s would
        // mean a reset after more than 7 s without any trunk node.
        const float timeout = hasBeenReadyBefore ? costumeSetupConfig->timeCushionToActivateBothPlayers + fullHintResetTimeout
                                                 : fullHintResetTimeout;
        if (Ext::AllNodesNotDetectedForNSeconds(Part::Trunk, now, poseNodeLastDetectedTime, timeout)) {
            Reset();
            return;
        }
    }
    UpdateSilhouette(now);
    UpdateBodyIndicator(now);
}

bool SetupHintController::CostumeReady() const {
    CostumeSetupPlayerContainer* container = costumeSetupPlayerContainer.get();
    return container && container->costumeReady.Value();
}

void SetupHintController::UpdateSilhouette(float now) {
    const CostumeSetupConfig& config = *costumeSetupConfig;
    if (now - startSetupTime < config.delayBeforeSilhouetteAndTag) return;
    // Once the player has been ready, the whole body may be unseen for as long as the cushion
    // before Ready is lost. The trunk test below keeps the normal window.
    const float window = hasBeenReadyBefore ? config.timeCushionToActivateBothPlayers : config.nSecondsToConsiderDetected;
    const bool whole = Ext::AllNodesDetectedWithinNSeconds(Part::All, now, poseNodeLastDetectedTime, window);
    const bool trunk =
        Ext::AllNodesDetectedWithinNSeconds(Part::Trunk, now, poseNodeLastDetectedTime, config.nSecondsToConsiderDetected);
    if (whole) {
        // Comes before the Ready return because UpdateBodyIndicator leaves the panel alone in
        // Ready. A slide-in that finishes after the change to Ready is therefore still undone here
        // on the next step.
        if (bodyIndicatorLastShownTime != 0.0f) SlideOut();
        // A whole body without the finished costume leaves the state as it was.
        if (state.Value() == SilhouetteAnimationState::Ready || !CostumeReady()) return;
        // Reads hasBeenReadyBefore before it is set below, so the sound plays on the first Ready
        // and again only after a Reset.
        if (readyAudioSFX && !hasBeenReadyBefore) {
            if (auto* source = engine::FindObjectOfType<engine::AudioSource>()) source->PlayOneShot(readyAudioSFX);
        }
        SetState(SilhouetteAnimationState::Ready);
        hasBeenReadyBefore = true;
    } else if (trunk) {
        // Before the first Ready a visible trunk is progress; afterwards it means that limbs have
        // been lost.
        SetState(hasBeenReadyBefore ? SilhouetteAnimationState::Missing : SilhouetteAnimationState::Detected);
    } else if (startDetectionTime != 0.0f) {
        // Happens once per sighting, as the zeroed startDetectionTime blocks it until
        // OnPoseDetected sees a node again. If no node has ever been seen, the state stays
        // NullBody.
        SetState(SilhouetteAnimationState::Missing);
        startDetectionTime = 0.0f;
    }
}

void SetupHintController::UpdateBodyIndicator(float now) {
    const CostumeSetupConfig& config = *costumeSetupConfig;
    std::optional<Part> firstMissing;
    for (size_t i = 0; i < kIndicatorOrder.size(); ++i) {
        const Part part = kIndicatorOrder[i];
        const bool present =
            Ext::AllNodesDetectedWithinNSeconds(part, now, poseNodeLastDetectedTime, config.nSecondsToConsiderDetected);
        if (!present && !firstMissing) firstMissing = part;
        if (i >= allAnimators.size()) continue;
        if (engine::Animator* animator = allAnimators[i].get()) {
            animator->SetTrigger(present ? kDetectedTrigger : kMissingTrigger);
            // Clears the opposite trigger so that one left over from an earlier step can't play
            // after the part has changed.
            animator->ResetTrigger(present ? kMissingTrigger : kDetectedTrigger);
        }
    }
    // The part animators above are updated regardless; the delay and the Ready state hold back
    // just the panel.
    if (now - startSetupTime < config.delayBeforeHintAppear || state.Value() == SilhouetteAnimationState::Ready) return;
    if (firstMissing) {
        // The shown time is set when the slide-in ends, so the bubble gets its text once the panel
        // is in place.
        if (bodyIndicatorLastShownTime == 0.0f) {
            SlideIn();
        } else {
            UpdateBubble(*firstMissing, now);
        }
    } else if (bodyIndicatorLastShownTime != 0.0f) {
        SlideOut();
    }
}

void SetupHintController::SetState(SilhouetteAnimationState next) {
    if (state.Value() == next) return;
    if (engine::Animator* animator = silhouetteAnimator.get()) {
        animator->SetTrigger(animationIdForState(next));
        for (auto other : {SilhouetteAnimationState::NullBody, SilhouetteAnimationState::Missing,
                           SilhouetteAnimationState::Detected, SilhouetteAnimationState::Ready}) {
            // Withdraws triggers the animator may not have used yet, so that quick changes don't
            // play an outdated state afterwards.
            if (other != next) animator->ResetTrigger(animationIdForState(other));
        }
    }
    state = next;
}

void SetupHintController::KillSlide() {
    if (slide_) slide_->Kill();
    slide_.reset();
}

void SetupHintController::SlideIn() {
    engine::ui::RectTransform* panel = bodyIndicatorTransform.get();
    if (!panel) {
        // Without a panel the hint is shown at once.
        bodyIndicatorLastShownTime = SetupHintControllerNow();
        return;
    }
    // A slide-out still under way also returns here; the slide-in then starts on a later step,
    // once that tween has ended.
    if (slide_ && slide_->IsActive()) return;  // already sliding in
    KillSlide();
    engine::Ref<engine::ui::RectTransform> target(panel);
    slide_ = engine::Tweens::To<glm::vec2>(
        [target] { return target ? target->pivot() : glm::vec2{0.0f}; },
        [target](glm::vec2 value) {
            if (target) target->SetPivot(value);
        },
        bodyIndicatorEndPosition, bodyIndicatorTransitionDuration, &gameObject());
    slide_->OnComplete([this] { bodyIndicatorLastShownTime = SetupHintControllerNow(); });
}

void SetupHintController::SlideOut() {
    // The bubble goes at once, while the panel still takes 0.5 s to leave.
    if (engine::GameObject* bubble = bodyIndicatorBubble.get()) bubble->SetActive(false);
    KillSlide();
    if (engine::ui::RectTransform* panel = bodyIndicatorTransform.get()) {
        engine::Ref<engine::ui::RectTransform> target(panel);
        slide_ = engine::Tweens::To<glm::vec2>(
            [target] { return target ? target->pivot() : glm::vec2{0.0f}; },
            [target](glm::vec2 value) {
                if (target) target->SetPivot(value);
            },
            bodyIndicatorStartPosition, bodyIndicatorTransitionDuration, &gameObject());
    }
    bodyIndicatorLastShownTime = 0.0f;
}

void SetupHintController::UpdateBubble(BodyIndicatorBodyPart part, float now) {
    if (state.Value() == SilhouetteAnimationState::Ready) return;
    // Limits text changes, so the hint doesn't flicker between parts: after an update at 10.0 s,
    // calls up to and including 10.25 s are skipped. A stored 0 lets the first hint through
    // immediately.
    if (chatBubbleHintLastUpdateTime != 0.0f && now - chatBubbleHintLastUpdateTime <= chatBubbleHintUpdateInterval) return;
    if (engine::ui::Text* text = bodyIndicatorBubbleTextField.get()) text->SetText(Ext::StringForHint(part));
    if (engine::GameObject* bubble = bodyIndicatorBubble.get()) bubble->SetActive(true);
    chatBubbleHintLastUpdateTime = now;
}

void SetupHintController::Reset() {
    hasBeenReadyBefore = false;
    SetState(SilhouetteAnimationState::NullBody);
    // Must come before the shown time is cleared, or the test would fail and the panel would stay
    // out.
    if (bodyIndicatorLastShownTime != 0.0f) SlideOut();
    chatBubbleHintLastUpdateTime = 0.0f;
    bodyIndicatorLastShownTime = 0.0f;
    startDetectionTime = 0.0f;
    // Zeroes the values and keeps the keys, which the detection test needs.
    for (auto& [node, time] : poseNodeLastDetectedTime) time = 0.0f;
    for (const auto& animator : allAnimators) {
        if (animator) animator->SetTrigger(kMissingTrigger);
    }
}

}  // namespace Fizzmoor::Common
