/*
 * Brackets one mini-game with a begin and an end event and passes on the pose detections between
 * them. The begin stores a new set of values in file-wide state, and the end hands it the result,
 * sends its properties and clears it. A pose or an end that arrives while no set is stored is
 * logged as an error and changes nothing, so the begin has to come first.
 */
#include "gameruntime/core/PartyMinigameAnalyticsTracker.h"

#include "engine/base/Log.h"
#include "engine/time/Time.h"
#include "foundation/analytics/AnalyticsManager.h"
#include "foundation/config/PlatformUtils.h"

namespace Fizzmoor::Common {
namespace {

std::optional<MinigameTrackingValues> gValues;
std::function<MetagameType()> gMetagameType;

}  // namespace

void PartyMinigameAnalyticsTracker::SetMetagameTypeSource(std::function<MetagameType()> source) {
    gMetagameType = std::move(source);
}

const std::optional<MinigameTrackingValues>& PartyMinigameAnalyticsTracker::activeValues() { return gValues; }

void PartyMinigameAnalyticsTracker::ResetState() {
    gValues.reset();
    gMetagameType = nullptr;
}

void PartyMinigameAnalyticsTracker::TrackBeginMinigame(GameId gameId) {
    MetagameType type = gMetagameType ? gMetagameType() : MetagameType::Unknown;
    AnalyticsManager::shared().TrackEvent("party_begin_minigame", AnalyticsValue::Object()
                                                                     .Set("game_id", GameIdMethods::Name(gameId))
                                                                     .Set("metagame_type", EnumName(type))
                                                                     .Set("is_apple_build", PlatformUtils::isAppleBuild)
                                                                     .Set("is_mobile", PlatformUtils::isMobile)
                                                                     .Set("is_iOS", PlatformUtils::isIos));
    // Begin and end both read the unscaled clock, which the game's time scale does not affect, so
    // the two times can be compared.
    gValues.emplace(gameId, type, static_cast<float>(engine::Time::unscaledTime()));
}

void PartyMinigameAnalyticsTracker::HandlePoseDetected(const Lumo::PoseDetection& detection) {
    if (!gValues) {
        engine::LogError(kNoValuesForPose);
        return;
    }
    gValues->OnPoseDetected(detection);
}

void PartyMinigameAnalyticsTracker::TrackEndMinigame(bool isEndedByStopButton, int player1Score, int player2Score) {
    if (!gValues) {
        engine::LogError(kNoValuesForEnd);
        return;
    }
    AnalyticsManager::shared().TrackPlayedAnyGameEventForAttribution();
    // The result goes in before the properties are read for the event, and the values are dropped
    // only after that. A repeated end then finds none and sends nothing.
    gValues->OnEndGame(isEndedByStopButton, player1Score, player2Score, static_cast<float>(engine::Time::unscaledTime()));
    AnalyticsManager::shared().TrackEvent("party_end_minigame", gValues->GetAnalyticsProperties());
    gValues.reset();
}

}  // namespace Fizzmoor::Common
