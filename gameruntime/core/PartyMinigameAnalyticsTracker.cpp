#include "gameruntime/core/PartyMinigameAnalyticsTracker.h"

#include "engine/base/Log.h"
#include "engine/time/Time.h"
#include "foundation/analytics/AnalyticsManager.h"
#include "foundation/config/PlatformUtils.h"

#include <string>

namespace Fizzmoor::Common {
namespace {

std::optional<PartyMinigameAnalyticsTracker::MinigameTrackingValues> gValues;
std::optional<std::string> gMetagameType;

std::string Text(bool value) {
    return value ? "True" : "False";
}

}  // namespace

void PartyMinigameAnalyticsTracker::SetMetagameType(std::optional<std::string> metagameType) {
    gMetagameType = std::move(metagameType);
}

const std::optional<PartyMinigameAnalyticsTracker::MinigameTrackingValues>& PartyMinigameAnalyticsTracker::activeValues() {
    return gValues;
}

void PartyMinigameAnalyticsTracker::ResetState() {
    gValues.reset();
    gMetagameType.reset();
}

void PartyMinigameAnalyticsTracker::TrackBeginMinigame(GameId gameId) {
    std::string metagameType = gMetagameType.value_or("Unknown");
    AnalyticsManager::shared().TrackEvent("party_begin_minigame", AnalyticsValue::Object()
                                                                     .Set("game_id", GameIdMethods::Name(gameId))
                                                                     .Set("metagame_type", metagameType)
                                                                     .Set("is_apple_build", PlatformUtils::isAppleBuild)
                                                                     .Set("is_mobile", PlatformUtils::isMobile)
                                                                     .Set("is_iOS", PlatformUtils::isIos));
    MinigameTrackingValues values;
    values.gameId = gameId;
    values.metagameType = metagameType;
    values.startTime = engine::Time::unscaledTime();
    gValues = values;
}

void PartyMinigameAnalyticsTracker::HandlePoseDetected(const Lumo::PoseDetection& detection) {
    if (!gValues) {
        engine::LogInfo(kNoValuesForPose);
        return;
    }
    int players = 0;
    if (detection.playerPoseByPlayerIndex) {
        for (const auto& pose : *detection.playerPoseByPlayerIndex) {
            if (pose && pose->pose) ++players;
        }
    }
    gValues->totalFrames += 1;
    if (players >= 1) gValues->detectedFramesWithAtLeastOnePlayer += 1;
    if (players == 2) gValues->detectedFramesWithTwoPlayers += 1;
    if (players > 2) gValues->detectedFramesWithMoreThanTwoPlayers += 1;
}

void PartyMinigameAnalyticsTracker::TrackEndMinigame(bool isEndedByStopButton, int player1Score, int player2Score) {
    if (!gValues) {
        engine::LogError(kNoValuesForEnd);
        return;
    }
    AnalyticsManager::shared().TrackPlayedAnyGameEventForAttribution();
    MinigameTrackingValues values = *gValues;
    values.gameDuration = engine::Time::unscaledTime() - values.startTime;
    values.isEndedByStopButton = isEndedByStopButton;
    values.player1Score = player1Score;
    values.player2Score = player2Score;
    AnalyticsManager::shared().TrackEvent(
        "party_end_minigame",
        AnalyticsValue::Object()
            .Set("gameId", GameIdMethods::Name(values.gameId))
            .Set("totalFrames", std::to_string(values.totalFrames))
            .Set("detectedFramesWithAtLeastOnePlayer", std::to_string(values.detectedFramesWithAtLeastOnePlayer))
            .Set("detectedFramesWithTwoPlayers", std::to_string(values.detectedFramesWithTwoPlayers))
            .Set("detectedFramesWithMoreThanTwoPlayers", std::to_string(values.detectedFramesWithMoreThanTwoPlayers))
            .Set("gameDuration", std::to_string(values.gameDuration))
            .Set("isEndedByStopButton", Text(values.isEndedByStopButton))
            .Set("player1Score", std::to_string(values.player1Score))
            .Set("player2Score", std::to_string(values.player2Score))
            .Set("metagameType", values.metagameType));
    gValues.reset();
}

}  // namespace Fizzmoor::Common
