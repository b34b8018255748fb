#pragma once

#include "bodytracking/records/PoseDetection.h"
#include "foundation/util/GameId.h"

#include <optional>
#include <string>

namespace Fizzmoor::Common {

// The per-game analytics of a party mini-game: "party_begin_minigame" when play starts, pose
// statistics while it runs, "party_end_minigame" when it ends. Holds the tracking values of at
// most one game. Main thread.
class PartyMinigameAnalyticsTracker {
public:
    static constexpr const char* kNoValuesForPose =
        "Called HandlePoseDetected but no active tracking values...returning early";
    static constexpr const char* kNoValuesForEnd = "Called TrackEndMinigame but no active tracking values...returning early";

    // The measures of one game, sent as text properties named after the fields.
    struct MinigameTrackingValues {
        GameId gameId = GameId::Placeholder;
        std::string metagameType;
        double startTime = 0.0;  // unscaled seconds
        long totalFrames = 0;
        long detectedFramesWithAtLeastOnePlayer = 0;
        long detectedFramesWithTwoPlayers = 0;
        long detectedFramesWithMoreThanTwoPlayers = 0;
        double gameDuration = 0.0;  // seconds, set when closed
        bool isEndedByStopButton = false;
        int player1Score = 0;
        int player2Score = 0;
    };

    // The active match type's member name, set by the party flow; "Unknown" when none.
    static void SetMetagameType(std::optional<std::string> metagameType);

    static void TrackBeginMinigame(GameId gameId);
    static void HandlePoseDetected(const Lumo::PoseDetection& detection);
    static void TrackEndMinigame(bool isEndedByStopButton, int player1Score, int player2Score);

    // The values of the game being tracked; none outside a game.
    static const std::optional<MinigameTrackingValues>& activeValues();
    // Drops the values and the match type (tests).
    static void ResetState();
};

}  // namespace Fizzmoor::Common
