/*
 * Scores a player's tracked pose against the current round and reports the result at intervals.
 * Detections arrive through a subscription made in OnStarted and only store the latest pose;
 * OnFrame does the scoring, so the detection rate does not set the scoring rate. Without a round
 * both steps do nothing.
 */
#include "buildingblocks/posecompare/ContinuousPoseMatchDetector.h"

#include "buildingblocks/posecompare/PoseComparison.h"

#include "bodytracking/detection/CvDetectionManager.h"
#include "engine/time/Time.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace Fizzmoor::Common {

void ContinuousPoseMatchDetector::SetStage(std::shared_ptr<const CopyCatRoundConfig> round) {
    roundConfig = std::move(round);
    if (!roundConfig) {
        // Drops the old pose so that a later round cannot score it before a new detection arrives.
        lastDetectedPose.reset();
        if (engine::ui::Text* label = debugScoreLabel.get()) label->SetText("");
    }
}

int32_t ContinuousPoseMatchDetector::JudgePlayerPose(const Lumo::Pose& pose, const CopyCatRoundConfig& round) {
    int32_t best = 0;
    for (const CoachPoseConfig& reference : round.poseConfigs) {
        PoseComparison comparison(std::vector<float>(reference.weights.begin(), reference.weights.end()));
        comparison.RegisterTarget(reference.matchingNodePositions).SetCandidate(pose);
        // Starting from 0 means a -1 from RoundScore never wins, and a round without references
        // scores 0.
        best = std::max(best, RoundScore(comparison.overallScore()));
    }
    return best;
}

int32_t ContinuousPoseMatchDetector::RoundScore(double overallScore) {
    if (!std::isfinite(overallScore)) return -1;  // bad weights or positions: no score
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    return static_cast<int32_t>(std::nearbyint(std::clamp(overallScore, 0.0, 100.0)));
}

void ContinuousPoseMatchDetector::HandlePoseDetection(const Lumo::PoseDetection& detection) {
    if (!roundConfig) return;
    std::shared_ptr<Lumo::PlayerPose> playerPose = detection.GetPlayerPose(player == Agent::PlayerOne ? 0 : 1);
    // A player who is not detected clears the pose, which pauses scoring.
    lastDetectedPose = playerPose ? playerPose->pose : nullptr;
}

void ContinuousPoseMatchDetector::OnStarted() {
    if (Lumo::CvDetectionManager* manager = cvDetectionManager.get()) {
        poseSubscription_ = manager->capturePoseDetection.Subscribe([this](std::shared_ptr<Lumo::PoseDetection> detection) {
            if (detection) HandlePoseDetection(*detection);
        });
    }
}

void ContinuousPoseMatchDetector::OnFrame() {
    if (!roundConfig || !lastDetectedPose) return;
    const float now = engine::Time::time();
    if (now < lastUpdateTime + updateInterval) return;
    const int32_t score = JudgePlayerPose(*lastDetectedPose, *roundConfig);
    comparisonScore.Invoke(score);
    if (engine::ui::Text* label = debugScoreLabel.get()) label->SetText(std::to_string(score));
    // Moves only after a score, so frames without a pose do not use up the interval.
    lastUpdateTime = now;
}

// The handler captures this, so it must not outlive the component.
void ContinuousPoseMatchDetector::OnDestroyed() { poseSubscription_.Dispose(); }

}  // namespace Fizzmoor::Common
