#pragma once

#include "buildingblocks/posecompare/CoachPoseConfig.h"

#include "bodytracking/records/Pose.h"
#include "bodytracking/records/PoseDetection.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "engine/reactive/Subscription.h"
#include "gameruntime/definitions/Agent.h"

#include <cstdint>
#include <limits>
#include <memory>

namespace engine::ui {
class Text;
}

namespace Lumo {
class CvDetectionManager;
}

namespace Fizzmoor::Common {

// Scores, every `updateInterval` seconds of game time, how well one player's latest pose matches
// the best of the current round's reference poses (0 to 100, halves rounded to even) and raises
// `comparisonScore` with it. Scoring runs between SetStage with a round and SetStage with none;
// a detection without the player drops the kept pose, so a player who left is not scored.
// Main thread.
class ContinuousPoseMatchDetector : public engine::Component {
public:
    // The pose source; subscribed from OnStarted until destroyed.
    engine::Ref<Lumo::CvDetectionManager> cvDetectionManager;
    // PlayerOne reads slot 0, any other agent slot 1.
    Agent player = Agent::PlayerOne;
    float updateInterval = 0.5f;
    // Optional: shows the latest score.
    engine::Ref<engine::ui::Text> debugScoreLabel;
    // Scene-bound: the latest score.
    engine::Event<int32_t> comparisonScore;
    float lastUpdateTime = -std::numeric_limits<float>::infinity();
    std::shared_ptr<Lumo::Pose> lastDetectedPose;
    std::shared_ptr<const CopyCatRoundConfig> roundConfig;

    // The round's reference poses; none stops scoring and clears the debug label.
    void SetStage(std::shared_ptr<const CopyCatRoundConfig> round);
    // The best rounded overall score over the round's reference poses; 0 for none (or for a
    // comparison that is not a number, or a reference whose weighted nodes the pose lacks).
    static int32_t JudgePlayerPose(const Lumo::Pose& pose, const CopyCatRoundConfig& round);
    // An overall score to the nearest integer, halves to the even neighbour (70.5 -> 70,
    // 71.5 -> 72); -1 for not-a-number.
    static int32_t RoundScore(double overallScore);

    void HandlePoseDetection(const Lumo::PoseDetection& detection);

    void OnStarted() override;
    void OnFrame() override;
    void OnDestroyed() override;

private:
    engine::Subscription poseSubscription_;
};

}  // namespace Fizzmoor::Common
