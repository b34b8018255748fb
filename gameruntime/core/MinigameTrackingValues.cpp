/*
 * Gathers frame counts and pose samples while a mini-game runs and turns them into rates for one
 * analytics record. OnPoseDetected takes the detections, raises the counters and adds an entry to
 * poses when both player slots hold a pose. OnEndGame then fixes duration and scores, and
 * GetAnalyticsProperties reads the results through the getters. The quality rates divide by the
 * number of samples, the detection rates by all frames. Until OnEndGame has run, duration and
 * scores are zero, and so are the per-second rates.
 */
#include "gameruntime/core/MinigameTrackingValues.h"

#include "bodytracking/records/PlayerPose.h"
#include "bodytracking/records/Pose.h"
#include "foundation/analytics/ObjectExtensions.h"
#include "foundation/util/FloatExtensions.h"

namespace Fizzmoor::Common {
namespace {

// Returns null for a missing list, a slot past its end or an empty entry, so callers need to test
// only the result.
std::shared_ptr<Lumo::Pose> PoseAt(const Lumo::PoseDetection& detection, size_t slot) {
    if (!detection.playerPoseByPlayerIndex || slot >= detection.playerPoseByPlayerIndex->size()) return nullptr;
    const auto& player = (*detection.playerPoseByPlayerIndex)[slot];
    return player ? player->pose : nullptr;
}

// The caller must pass an index within nodes whose entry is set.
bool Detected(const Lumo::Pose& pose, int node) { return pose.nodes[static_cast<size_t>(node)]->isDetected; }

// A total of zero gives 0 instead of a division by zero, so a game without frames still reports
// numbers. The casts keep the fraction: 3 of 4 gives 0.75, not 0.
float Rate(int32_t count, int32_t total) {
    return total == 0 ? 0.0f : static_cast<float>(count) / static_cast<float>(total);
}

}  // namespace

MinigameTrackingValues::MinigameTrackingValues(GameId gameId, MetagameType metagameType, float startTime)
    : _metagameType(metagameType), _gameId(gameId), _startTime(startTime) {}

void MinigameTrackingValues::OnPoseDetected(const Lumo::PoseDetection& detection) {
    int n = detection.NumOfPlayers();
    std::shared_ptr<Lumo::Pose> p1 = PoseAt(detection, 0);
    std::shared_ptr<Lumo::Pose> p2 = PoseAt(detection, 1);
    // Slot 0 has to hold a pose; a frame whose only pose is in slot 1 raises the total alone.
    if (n >= 1 && p1) _detectedFrames += 1;
    // Both poses are required, since the sample below reads nodes from each. A count of 2 goes to
    // the first counter and a count of 3 to the second.
    if (p1 && p2) {
        if (n == 2) {
            _detectedFramesWithTwoPlayers += 1;
        } else {
            _detectedFramesWithMoreThanTwoPlayers += 1;
        }
        using Lumo::Pose;
        GamePlayPoseData sample;
        sample.poseCount = n;
        sample.player1PosePixelsPerInch = static_cast<float>(p1->pixelsPerInch);
        sample.player1HeadDetected = Detected(*p1, Pose::kNoseNodeIndex);
        sample.player1ChestDetected = Detected(*p1, Pose::kChestNodeIndex);
        // One hip alone does not count: a player with just the left hip detected is recorded as
        // false.
        sample.player1HipDetected = Detected(*p1, Pose::kLeftHipNodeIndex) && Detected(*p1, Pose::kRightHipNodeIndex);
        sample.player2PosePixelsPerInch = static_cast<float>(p2->pixelsPerInch);
        sample.player2HeadDetected = Detected(*p2, Pose::kNoseNodeIndex);
        sample.player2ChestDetected = Detected(*p2, Pose::kChestNodeIndex);
        sample.player2HipDetected = Detected(*p2, Pose::kLeftHipNodeIndex) && Detected(*p2, Pose::kRightHipNodeIndex);
        poses.push_back(sample);
    }
    // Counted for every detection, with or without players, as the base of the detection rates.
    _totalFrames += 1;
}

void MinigameTrackingValues::OnEndGame(bool isEndedByStopButton, int player1Score, int player2Score, float now) {
    _isEndedByStopButton = isEndedByStopButton;
    _player1Score = player1Score;
    _player2Score = player2Score;
    // Both times must come from the same clock: a start at 12.5 and an end at 72.5 give 60
    // seconds.
    _gameDuration = now - _startTime;
}

std::string MinigameTrackingValues::gameId() const { return GameIdMethods::Name(_gameId); }

std::string MinigameTrackingValues::metagameType() const { return EnumName(_metagameType); }

std::string MinigameTrackingValues::durationBucket() const { return Extensions::FloatExtensions::AsDurationString(_gameDuration); }

// Divides by the samples in poses, not by all frames: with 100 frames, 40 samples and 30 matches
// the share is 0.75.
template <class Predicate>
float MinigameTrackingValues::ShareOfPoses(Predicate predicate) const {
    int32_t count = 0;
    for (const GamePlayPoseData& sample : poses) count += predicate(sample) ? 1 : 0;
    return Rate(count, totalPoseFrames());
}

// Averages the two players within a sample, then the samples: pairs 10/20 and 20/30 give 15 and
// 25, so 20.
float MinigameTrackingValues::avgPosePixelsPerInch() const {
    if (poses.empty()) return 0.0f;
    float sum = 0.0f;
    for (const GamePlayPoseData& sample : poses)
        sum += (sample.player1PosePixelsPerInch + sample.player2PosePixelsPerInch) * 0.5f;
    return sum / static_cast<float>(poses.size());
}

float MinigameTrackingValues::overall2PoseRate() const {
    return ShareOfPoses([](const GamePlayPoseData& s) { return s.poseCount == 2; });
}
float MinigameTrackingValues::overallGreater2PoseRate() const {
    return ShareOfPoses([](const GamePlayPoseData& s) { return s.poseCount > 2; });
}
float MinigameTrackingValues::overallHeadDetectedRate() const {
    return ShareOfPoses([](const GamePlayPoseData& s) { return s.player1HeadDetected && s.player2HeadDetected; });
}
float MinigameTrackingValues::overallChestDetectedRate() const {
    return ShareOfPoses([](const GamePlayPoseData& s) { return s.player1ChestDetected && s.player2ChestDetected; });
}
float MinigameTrackingValues::overallHipDetectedRate() const {
    return ShareOfPoses([](const GamePlayPoseData& s) { return s.player1HipDetected && s.player2HipDetected; });
}

float MinigameTrackingValues::poseFramePerSecond() const {
    return _gameDuration == 0.0f ? 0.0f : static_cast<float>(poses.size()) / _gameDuration;
}
// Uses frames with at least one player, so frames with nobody in view lower the result.
float MinigameTrackingValues::framePerSecond() const {
    return _gameDuration == 0.0f ? 0.0f : static_cast<float>(_detectedFrames) / _gameDuration;
}
float MinigameTrackingValues::singlePoseDetectedRate() const { return Rate(_detectedFrames, _totalFrames); }
float MinigameTrackingValues::twoPoseDetectedRate() const { return Rate(_detectedFramesWithTwoPlayers, _totalFrames); }
float MinigameTrackingValues::twoOrMorePoseDetectedRate() const {
    return Rate(_detectedFramesWithMoreThanTwoPlayers, _totalFrames);
}

AnalyticsValue MinigameTrackingValues::GetAnalyticsProperties() const {
    using Extensions::ObjectExtensions;
    AnalyticsValue out = AnalyticsValue::Object();
    auto set = [&out](const char* name, const auto& value) { out.Set(name, ObjectExtensions::TextForm(value)); };
    set("gameId", gameId());
    set("totalFrames", totalFrames());
    set("detectedFramesWithAtLeastOnePlayer", detectedFramesWithAtLeastOnePlayer());
    set("detectedFramesWithTwoPlayers", detectedFramesWithTwoPlayers());
    set("detectedFramesWithMoreThanTwoPlayers", detectedFramesWithMoreThanTwoPlayers());
    set("gameDuration", gameDuration());
    set("isEndedByStopButton", isEndedByStopButton());
    set("avgPosePixelsPerInch", avgPosePixelsPerInch());
    set("overall2PoseRate", overall2PoseRate());
    set("overallGreater2PoseRate", overallGreater2PoseRate());
    set("overallHeadDetectedRate", overallHeadDetectedRate());
    set("overallChestDetectedRate", overallChestDetectedRate());
    set("overallHipDetectedRate", overallHipDetectedRate());
    set("totalPoseFrames", totalPoseFrames());
    set("poseFramePerSecond", poseFramePerSecond());
    set("framePerSecond", framePerSecond());
    set("singlePoseDetectedRate", singlePoseDetectedRate());
    set("twoPoseDetectedRate", twoPoseDetectedRate());
    set("twoOrMorePoseDetectedRate", twoOrMorePoseDetectedRate());
    set("player1Score", player1Score());
    set("player2Score", player2Score());
    set("metagameType", metagameType());
    set("durationBucket", durationBucket());
    return out;
}

}  // namespace Fizzmoor::Common
