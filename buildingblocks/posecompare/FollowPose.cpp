/*
 * Runs a capture-then-compare cycle fed by two sources: pose detections from the subscription and
 * the countdown in the frame update. While capturing, a detection just replaces the kept pose; the
 * frame on which the countdown runs out turns that pose into the target and switches to comparing.
 * From then on each detection with a first player is scored and shown at once.
 */
#include "buildingblocks/posecompare/FollowPose.h"

#include "gameruntime/core/ARGameCore.h"

#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/time/Time.h"
#include "engine/ui/Text.h"
#include "foundation/config/PlatformUtils.h"

#include <fmt/format.h>

namespace Fizzmoor::Common {

namespace {

constexpr bool kDevelopmentKeys = !PlatformUtils::isProduction && !PlatformUtils::isAppleBuild;

// An unset label is skipped, so a scene may wire up just some of them.
void Show(engine::ui::Text* label, const std::string& text) {
    if (label) label->SetText(text);
}

// The comparison's candidate positions are pixels (y down); the target takes the same.
PoseComparison::NodePositions PixelsOf(const Lumo::Pose& pose) {
    PoseComparison::NodePositions positions;
    for (size_t i = 0; i < positions.size(); ++i) {
        const Lumo::PoseNode& node = *pose.nodes[i];
        // (0, 0) marks a missing node for the comparison, so the target gets the same filled-in
        // offset there as a candidate would.
        positions[i] = node.isDetected ? node.ToVector2() : glm::vec2(0.0f);
    }
    return positions;
}

}  // namespace

void FollowPose::OnStarted() {
    bodyPartSimilarityTextList = {headSimilarityText, leftArmSimilarityText, rightArmSimilarityText,
                                  leftLegSimilarityText, rightLegSimilarityText};
    poseComparison = PoseComparison();
    state = State::Idle;
    if (!gameCore) gameCore = engine::FindObjectOfType<ARGameCore>(true);
    // A subscription made earlier through ListenTo is kept; starting does not replace it with the
    // core's event.
    if (ARGameCore* core = gameCore.get(); core && poseSubscription_.IsDisposed()) ListenTo(core->didCapturePose);
}

// The handler captures this, so it must not outlive the component.
void FollowPose::OnDestroyed() { poseSubscription_.Dispose(); }

void FollowPose::ListenTo(engine::Event<std::shared_ptr<Lumo::PoseDetection>>& didCapturePose) {
    poseSubscription_.Dispose();
    poseSubscription_ =
        didCapturePose.Subscribe([this](std::shared_ptr<Lumo::PoseDetection> detection) { HandlePoseDetection(detection); });
}

void FollowPose::StartCapture() {
    lastCapturedPose.reset();
    state = State::Capturing;
    timeRemaining = kCaptureSeconds;
}

void FollowPose::HandlePoseDetection(const std::shared_ptr<Lumo::PoseDetection>& detection) {
    if (!detection) return;
    std::shared_ptr<Lumo::PlayerPose> player = detection->GetPlayerPose(0);
    if (!player || !player->pose) return;
    if (state == State::Capturing) {
        lastCapturedPose = player->pose;
    } else if (state == State::Comparing) {
        poseComparison.SetCandidate(*player->pose);
        ShowScores();
    }
}

void FollowPose::ShowScores() {
    const std::vector<double> similarities = poseComparison.componentSimilarities();
    // Components 1..5 are the head, the arms and the legs; the trunk has no label.
    for (size_t i = 0; i < bodyPartSimilarityTextList.size() && i + 1 < similarities.size(); ++i) {
        Show(bodyPartSimilarityTextList[i].get(), fmt::format("{:.0f}", similarities[i + 1]));
    }
    Show(overallScoreText.get(), fmt::format("{:.0f}", poseComparison.overallScore()));
}

void FollowPose::OnFrame() {
    if (state == State::Capturing) {
        timeRemaining -= engine::Time::deltaTime();
        if (timeRemaining <= 0.0f) {
            timeRemaining = 0.0f;
            if (lastCapturedPose) {
                poseComparison.RegisterTarget(PixelsOf(*lastCapturedPose));
                state = State::Comparing;
            } else {
                // No pose arrived during the capture, so there is no new target and another
                // StartCapture is needed.
                state = State::Idle;
            }
        }
        Show(countDownText.get(), fmt::format("{:.1f}", timeRemaining));
        // X is therefore not read during a capture; it works when idle and starts over from
        // comparing.
        return;
    }
    if constexpr (kDevelopmentKeys) {
        if (engine::Input::KeyDown(engine::KeyCode::X)) StartCapture();
    }
}

}  // namespace Fizzmoor::Common
