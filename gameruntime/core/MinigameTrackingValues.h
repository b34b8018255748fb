#pragma once

#include "bodytracking/records/PoseDetection.h"
#include "foundation/analytics/AnalyticsValue.h"
#include "foundation/util/GameId.h"
#include "gameruntime/core/GamePlayPoseData.h"
#include "gameruntime/definitions/MetagameType.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Fizzmoor::Common {

// The measures of one running mini-game: pose frames by the number of people seen, a pose-quality
// sample per two-player frame, the end state. Its public properties, in order, are the properties
// of "party_end_minigame", each sent as its text form. Main thread.
class MinigameTrackingValues {
public:
    // `startTime`: unscaled seconds since start-up.
    MinigameTrackingValues(GameId gameId, MetagameType metagameType, float startTime);

    void OnPoseDetected(const Lumo::PoseDetection& detection);
    // `now`: unscaled seconds since start-up.
    void OnEndGame(bool isEndedByStopButton, int player1Score, int player2Score, float now);
    // The 23 properties below, in order, as texts.
    AnalyticsValue GetAnalyticsProperties() const;

    std::string gameId() const;
    int32_t totalFrames() const { return _totalFrames; }
    int32_t detectedFramesWithAtLeastOnePlayer() const { return _detectedFrames; }
    int32_t detectedFramesWithTwoPlayers() const { return _detectedFramesWithTwoPlayers; }
    int32_t detectedFramesWithMoreThanTwoPlayers() const { return _detectedFramesWithMoreThanTwoPlayers; }
    float gameDuration() const { return _gameDuration; }
    bool isEndedByStopButton() const { return _isEndedByStopButton; }
    float avgPosePixelsPerInch() const;
    float overall2PoseRate() const;
    float overallGreater2PoseRate() const;
    float overallHeadDetectedRate() const;
    float overallChestDetectedRate() const;
    float overallHipDetectedRate() const;
    int32_t totalPoseFrames() const { return static_cast<int32_t>(poses.size()); }
    float poseFramePerSecond() const;
    float framePerSecond() const;
    float singlePoseDetectedRate() const;
    float twoPoseDetectedRate() const;
    float twoOrMorePoseDetectedRate() const;
    int32_t player1Score() const { return _player1Score; }
    int32_t player2Score() const { return _player2Score; }
    std::string metagameType() const;
    std::string durationBucket() const;

    MetagameType metagameTypeValue() const { return _metagameType; }
    float startTime() const { return _startTime; }

    std::vector<GamePlayPoseData> poses;

private:
    template <class Predicate>
    float ShareOfPoses(Predicate predicate) const;

    MetagameType _metagameType;
    GameId _gameId;
    float _startTime;
    int32_t _totalFrames = 0;
    int32_t _detectedFrames = 0;
    int32_t _detectedFramesWithTwoPlayers = 0;
    int32_t _detectedFramesWithMoreThanTwoPlayers = 0;
    float _gameDuration = 0.0f;
    bool _isEndedByStopButton = false;
    int32_t _player1Score = 0;
    int32_t _player2Score = 0;
};

}  // namespace Fizzmoor::Common
