/*
 * Scores how well each pose fits each player slot and turns the scores into one assignment per
 * frame. CreatePlayerPoseFlows builds the slots, SelectValidPoses drops poses of too small a
 * scale, and TrackPosesAndUpdateFlows scores the slot and pose pairs through
 * MatchPoseToPlayerPoseFlow before it extends the tracks. A score starts from the configured
 * strategy and, when the slot has history, gains a bonus for similar appearance, position and
 * scale, unless the move looks impossible. The tracks are the state carried between frames, so
 * each result depends on the calls before it.
 */
#include "bodytracking/pose/PlayerTrackingUtils.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "bodytracking/records/BasicUtils.h"
#include "engine/base/Log.h"

namespace Lumo {

namespace {

constexpr double kPlayerTrackingUtilsMetersPerInch = 0.0254;
constexpr double kFullBodyInches = 67;
constexpr double kHalfBodyInches = 44;
constexpr int kVisualHistoryCount = 3;
constexpr double kColorScoreSumSigma = 6;
constexpr float kMinPixelsPerInchOfHeight = 0.004f;

double ChestDistance(const Pose& a, const Pose& b) {
    const double dx = a.Chest().x - b.Chest().x;
    const double dy = a.Chest().y - b.Chest().y;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

MatchResult PlayerTrackingUtils::MatchPoseToPlayerPoseFlow(const PlayerPoseFlow& playerPoseFlow, const Pose& pose,
    glm::vec2 frameSize, double frameTime, const PlayerTrackingConfig& trackingConfig) {
    const double base = MatchScoreBetweenPoseAndPlayerInfo(playerPoseFlow.playerInfo, pose, frameSize, trackingConfig);
    const auto& items = playerPoseFlow.poseFlow.ItemsFromNewToOld();
    // An empty track or disabled consistency accepts the pose on its base score alone; returning
    // here also ensures that items.front() below exists.
    if (items.empty() || !trackingConfig.enableConsistency) return {true, base};

    const PlayerPose& last = *items.front().item.playerPose;
    double ppiSum = 0;
    for (const auto& item : items) ppiSum += item.item.playerPose->pose->pixelsPerInch;
    const double ppi = ppiSum / static_cast<double>(items.size());
    const double gap = std::abs(last.frameTime - frameTime);
    // Either check rejects the pairing outright, so even a high base score cannot link the slot to
    // a pose that is too far away.
    if (!IsRealisticMove(*last.pose, pose, gap, ppi, trackingConfig.maxAllowedSpeedInMeterPerSecond) ||
        IsInvalidSuddenMove(*last.pose, pose, gap, ppi, trackingConfig.suddenMoveDistanceThresholdInInches,
                            trackingConfig.maxAllowedTimeGapForSuddenMove))
        return {false, 0};

    // Averages over up to three of the newest items. A track with two items divides by 2, so a
    // short history is not penalised.
    const std::size_t n = std::min<std::size_t>(kVisualHistoryCount, items.size());
    double visual = 0;
    for (std::size_t i = 0; i < n; ++i) visual += CalculatePoseVisualFeatureSimilarityScore(*items[i].item.playerPose->pose, pose);
    visual /= static_cast<double>(n);
    const double posScale = CalculatePoseScalePositionSimilarityScore(*last.pose, pose, frameSize, 0.1, 0.1, 0.1);
    return {true, base + visual * trackingConfig.consistencyRateForVisualFeature +
                      posScale * trackingConfig.consistencyRateForPositionAndScale};
}

double PlayerTrackingUtils::MatchScoreBetweenPoseAndPlayerInfo(const PlayerInfo& playerInfo, const Pose& pose,
    glm::vec2 frameSize, const PlayerTrackingConfig& config) {
    switch (config.strategy) {
    case PlayerTrackingStrategy::PositionAndIdealFullBodyScale:
    case PlayerTrackingStrategy::PositionAndIdealHalfBodyScale: {
        const auto [px, py] = CalculatePositionScore(playerInfo, pose, frameSize);
        const double ref = config.strategy == PlayerTrackingStrategy::PositionAndIdealFullBodyScale ? kFullBodyInches : kHalfBodyInches;
        return px * config.absolutePositionXRate + py * config.absolutePositionYRate +
               CalculateScaleScore(pose, frameSize, ref) * config.absoluteScaleRate;
    }
    // Grows with pixelsPerInch, since the Gaussian falls as the pose gets larger. Position and
    // absoluteScaleRate play no part here.
    case PlayerTrackingStrategy::AlwaysLargest:
        return 1 - BasicUtils::Gaussian(pose.pixelsPerInch, frameSize.y / kFullBodyInches);
    case PlayerTrackingStrategy::IdealHalfBodyScale:
        return CalculateScaleScore(pose, frameSize, kHalfBodyInches) * config.absoluteScaleRate;
    case PlayerTrackingStrategy::IdealFullBodyScale:
        return CalculateScaleScore(pose, frameSize, kFullBodyInches) * config.absoluteScaleRate;
    }
    throw std::out_of_range("strategy");
}

std::pair<double, double> PlayerTrackingUtils::CalculatePositionScore(const PlayerInfo& playerInfo, const Pose& pose,
                                                                      glm::vec2 frameSize) {
    // The chest is divided by the frame size to match the slot's normalized position. The vertical
    // sigma is twice the horizontal one, so a vertical offset of 0.4 is as many sigmas away as a
    // sideways offset of 0.2.
    const double px = BasicUtils::Gaussian(std::abs(pose.Chest().x / double(frameSize.x) - playerInfo.normalizedXPosition), 0.2);
    const double py = BasicUtils::Gaussian(std::abs(pose.Chest().y / double(frameSize.y) - playerInfo.normalizedYPosition), 0.4);
    return {px, py};
}

double PlayerTrackingUtils::CalculateScaleScore(const Pose& pose, glm::vec2 frameSize, double refInches) {
    if (!(pose.pixelsPerInch > 0)) return 0;
    // The ratio is capped at 1, so being larger than ideal costs nothing. With a frame 670 high
    // and refInches 67 the ideal is 10 pixels per inch: a pose at 8 gives 1 - 0.8 = 0.2, one sigma
    // away, while 10 and 15 both give 0.
    return BasicUtils::Gaussian(1 - std::min(1.0, pose.pixelsPerInch / (frameSize.y / refInches)), 0.2);
}

double PlayerTrackingUtils::CalculatePoseVisualFeatureSimilarityScore(const Pose& pose1, const Pose& pose2) {
    return pose1.visualFeature->ComputeDistanceScore(*pose2.visualFeature, kColorScoreSumSigma);
}

double PlayerTrackingUtils::CalculatePoseScalePositionSimilarityScore(const Pose& pose1, const Pose& pose2, glm::vec2 frameSize,
    double sigmaX, double sigmaY, double poseScaleSigma) {
    const double dx = pose1.Chest().x - pose2.Chest().x;
    const double dy = pose1.Chest().y - pose2.Chest().y;
    // Stays 0 when either scale is unknown, so such a pair loses that third of the average.
    double s = 0;
    if (pose1.pixelsPerInch > 0 && pose2.pixelsPerInch > 0) {
        const double lo = std::min(pose1.pixelsPerInch, pose2.pixelsPerInch);
        const double hi = std::max(pose1.pixelsPerInch, pose2.pixelsPerInch);
        // Smaller over larger makes the result independent of argument order: 8 and 10 give 1 -
        // 0.8 = 0.2 either way.
        s = BasicUtils::Gaussian(1 - lo / hi, poseScaleSigma);
    }
    // Both position terms scale with the frame width.
    return (BasicUtils::Gaussian(std::abs(dx), frameSize.x * sigmaX) + BasicUtils::Gaussian(std::abs(dy), frameSize.x * sigmaY) + s) / 3;
}

// Converts pixels to inches, then metres, then speed: 100 pixels at 5 pixels per inch is 20 inches
// or 0.508 m, which over 0.1 s is 5.08 m/s.
double PlayerTrackingUtils::MoveSpeedInMeterPerSecond(const Pose& pose1, const Pose& pose2, double frameTimeGap,
                                                      double pixelPerInch) {
    return ChestDistance(pose1, pose2) / pixelPerInch * kPlayerTrackingUtilsMetersPerInch / frameTimeGap;
}

bool PlayerTrackingUtils::IsRealisticMove(const Pose& pose1, const Pose& pose2, double frameTimeGap, double pixelPerInch,
                                          double maxAllowedSpeedInMeterPerSecond) {
    if (!pose1.Chest().isDetected || !pose2.Chest().isDetected) {
        engine::LogError("Some chest is not valid unexpectedly.");
        return true;
    }
    // A zero gap with no movement is 0/0; it is not a fast move.
    const double speed = MoveSpeedInMeterPerSecond(pose1, pose2, frameTimeGap, pixelPerInch);
    // NaN compares false, so the negation accepts it. A real movement in a zero gap gives infinity
    // and is rejected by a finite limit.
    return !(speed > maxAllowedSpeedInMeterPerSecond);
}

bool PlayerTrackingUtils::IsInvalidSuddenMove(const Pose& pose1, const Pose& pose2, double frameTimeGap, double pixelPerInch,
                                              double suddenMoveDistanceThresholdInInches, double maxAllowedTimeGapForSuddenMove) {
    if (!pose1.Chest().isDetected || !pose2.Chest().isDetected) {
        engine::LogError("Some chest is not valid unexpectedly.");
        return false;
    }
    // A long jump is invalid only within a short gap; after a longer one the player may really
    // have walked there. Both limits are inclusive.
    return ChestDistance(pose1, pose2) / pixelPerInch >= suddenMoveDistanceThresholdInInches &&
           frameTimeGap <= maxAllowedTimeGapForSuddenMove;
}

std::map<int, PlayerPoseFlow> PlayerTrackingUtils::CreatePlayerPoseFlows(int numPlayers,
                                                                         const std::optional<std::vector<glm::vec2>>& positions) {
    std::map<int, PlayerPoseFlow> flows;
    for (int i = 0; i < numPlayers; ++i) {
        PlayerPoseFlow flow;
        if (positions && i < static_cast<int>(positions->size())) {
            flow.playerInfo.normalizedXPosition = (*positions)[i].x;
            flow.playerInfo.normalizedYPosition = (*positions)[i].y;
        } else {
            // Spreads the slots evenly: two players get 0.25 and 0.75. When positions is shorter
            // than numPlayers, the later slots use this formula, still spaced by the full count.
            flow.playerInfo.normalizedXPosition = (i + 0.5) / numPlayers;
            flow.playerInfo.normalizedYPosition = 0.5;
        }
        flows.emplace(i, std::move(flow));
    }
    return flows;
}

std::vector<std::shared_ptr<Pose>> PlayerTrackingUtils::SelectValidPoses(const std::vector<std::shared_ptr<Pose>>& poses,
                                                                         glm::vec2 frameSize) {
    std::vector<std::shared_ptr<Pose>> valid;
    const double minPpi = frameSize.y * kMinPixelsPerInchOfHeight;
    for (const auto& pose : poses)
        if (pose->pixelsPerInch >= minPpi) valid.push_back(pose);
    return valid;
}

std::vector<std::shared_ptr<PlayerPose>> PlayerTrackingUtils::TrackPosesAndUpdateFlows(std::map<int, PlayerPoseFlow>& flows,
    const std::vector<std::shared_ptr<Pose>>& validPoses, glm::vec2 frameSize, double frameTime,
    const PlayerTrackingConfig& trackingConfig) {
    // All pairs are scored before a track is changed, so each slot is judged against earlier
    // frames and the slot order cannot affect the scores.
    std::vector<TrackingLink> links;
    for (const auto& [slot, flow] : flows)
        for (int i = 0; i < static_cast<int>(validPoses.size()); ++i) {
            const MatchResult match = MatchPoseToPlayerPoseFlow(flow, *validPoses[i], frameSize, frameTime, trackingConfig);
            if (match.matched) links.push_back({slot, i, match.matchScore});
        }
    const std::map<int, int> assignment = TrackingUtils::GetMatchFromLinks(std::move(links));

    std::vector<std::shared_ptr<PlayerPose>> output;
    for (auto& [slot, flow] : flows) {
        const auto it = assignment.find(slot);
        if (it == assignment.end()) {
            output.push_back(nullptr);
            continue;
        }
        auto playerPose = std::make_shared<PlayerPose>(validPoses[it->second], frameTime, slot);
        // The track and the output share one PlayerPose, and Add must come before the move below
        // empties the pointer.
        flow.poseFlow.Add(PlayerPoseFlowItem{playerPose}, frameTime);
        output.push_back(std::move(playerPose));
    }
    // Covers unassigned slots too, so the track of a player who left the frame still ages.
    for (auto& [slot, flow] : flows) flow.poseFlow.UpdateCurrentFrameTime(frameTime);
    return output;
}

}  // namespace Lumo
