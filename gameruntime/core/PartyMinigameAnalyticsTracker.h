#pragma once

#include "bodytracking/records/PoseDetection.h"
#include "foundation/util/GameId.h"
#include "gameruntime/core/MinigameTrackingValues.h"
#include "gameruntime/definitions/MetagameType.h"

#include <functional>
#include <optional>

namespace Fizzmoor::Common {

// The per-game analytics of a party mini-game: "party_begin_minigame" when play starts, pose
// statistics while it runs, "party_end_minigame" with the 23 tracking values when it ends. Holds
// the values of at most one game; a second begin drops the first without an event. The metagame
// kind comes from the metagame tracker (Unknown outside a metagame). Main thread.
class PartyMinigameAnalyticsTracker {
public:
    static constexpr const char* kNoValuesForPose =
        "Called HandlePoseDetected but no active tracking values...returning early";
    static constexpr const char* kNoValuesForEnd = "Called TrackEndMinigame but no active tracking values...returning early";

    // Where the running metagame's kind is read at each begin; none: Unknown.
    static void SetMetagameTypeSource(std::function<MetagameType()> source);

    static void TrackBeginMinigame(GameId gameId);
    static void HandlePoseDetected(const Lumo::PoseDetection& detection);
    static void TrackEndMinigame(bool isEndedByStopButton, int player1Score, int player2Score);

    // The values of the game being tracked; none outside a game.
    static const std::optional<MinigameTrackingValues>& activeValues();
    // Drops the values and the metagame source (tests).
    static void ResetState();
};

}  // namespace Fizzmoor::Common
