#pragma once

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "bodytracking/pose/PlayerPoseFlow.h"
#include "bodytracking/pose/PlayerTrackingConfig.h"
#include "bodytracking/pose/TrackingUtils.h"

namespace Lumo {

// Assigns a frame's poses to player slots. Sizes are process-frame pixels (width, height);
// times are seconds. Main thread.
struct PlayerTrackingUtils {
    static MatchResult MatchPoseToPlayerPoseFlow(const PlayerPoseFlow& playerPoseFlow, const Pose& pose, glm::vec2 frameSize,
                                                 double frameTime, const PlayerTrackingConfig& trackingConfig);
    // Throws std::out_of_range naming "strategy" for a value outside the enumeration.
    static double MatchScoreBetweenPoseAndPlayerInfo(const PlayerInfo& playerInfo, const Pose& pose, glm::vec2 frameSize,
                                                     const PlayerTrackingConfig& trackingConfig);
    static std::pair<double, double> CalculatePositionScore(const PlayerInfo& playerInfo, const Pose& pose, glm::vec2 frameSize);
    static double CalculateScaleScore(const Pose& pose, glm::vec2 frameSize, double refInches);
    static double CalculatePoseVisualFeatureSimilarityScore(const Pose& pose1, const Pose& pose2);
    static double CalculatePoseScalePositionSimilarityScore(const Pose& pose1, const Pose& pose2, glm::vec2 frameSize,
                                                            double sigmaX, double sigmaY, double poseScaleSigma);
    static double MoveSpeedInMeterPerSecond(const Pose& pose1, const Pose& pose2, double frameTimeGap, double pixelPerInch);
    static bool IsRealisticMove(const Pose& pose1, const Pose& pose2, double frameTimeGap, double pixelPerInch,
                                double maxAllowedSpeedInMeterPerSecond);
    static bool IsInvalidSuddenMove(const Pose& pose1, const Pose& pose2, double frameTimeGap, double pixelPerInch,
                                    double suddenMoveDistanceThresholdInInches, double maxAllowedTimeGapForSuddenMove);

    // Slot i at positions[i] when given, else ((i + 0.5) / n, 0.5).
    static std::map<int, PlayerPoseFlow> CreatePlayerPoseFlows(int numPlayers,
                                                               const std::optional<std::vector<glm::vec2>>& positions);
    // Poses whose pixelsPerInch is at least 0.004 of the frame height, in decoder order.
    static std::vector<std::shared_ptr<Pose>> SelectValidPoses(const std::vector<std::shared_ptr<Pose>>& poses,
                                                               glm::vec2 frameSize);
    // One entry per slot in player index order (null for a slot without a pose); assigned poses
    // join their slot's track and every track then forgets items older than 3 seconds.
    static std::vector<std::shared_ptr<PlayerPose>> TrackPosesAndUpdateFlows(std::map<int, PlayerPoseFlow>& flows,
        const std::vector<std::shared_ptr<Pose>>& validPoses, glm::vec2 frameSize, double frameTime,
        const PlayerTrackingConfig& trackingConfig);
};

}  // namespace Lumo
