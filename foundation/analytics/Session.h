#pragma once

#include "foundation/analytics/AnalyticsValue.h"
#include "foundation/util/GameId.h"
#include "platform/graphql/DateTimeOffset.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

// One play of one game. Made by a session controller when play starts, completed when it ends and
// saved to the backend then. Main thread.
struct Session {
    // "local_" followed by 10 random letters and digits; names the session's files and its record.
    std::string localId;
    Fizzmoor::Common::GameId gameId = Fizzmoor::Common::GameId::Placeholder;
    // Local time with its offset.
    platform::graphql::DateTimeOffset startTime;
    platform::graphql::DateTimeOffset endTime;
    // Score of a one-score game.
    float score = 0.0f;
    // A video of this session is (to be) kept.
    bool hasVideo = false;
    float leftPlayerScore = 0.0f;
    float rightPlayerScore = 0.0f;
    std::string overrideLeftPlayerName;
    std::string overrideRightPlayerName;
    bool leftIsLocal = false;
    int32_t numberOfPlayers = 0;
    int32_t winnerIndex = 0;
    std::chrono::milliseconds winnerSurvivalTime{0};
    std::string levelPath;
    float duration = 0.0f;
    float stars = 0.0f;
    int32_t fruits = 0;
    bool isOpponentReplacedByComputer = false;

    Session() = default;
    Session(std::string id, bool video) : localId(std::move(id)), hasVideo(video) {}

    // {"local_id": localId}, fresh on every call.
    AnalyticsValue analyticsProperties() const { return AnalyticsValue::Object().Set("local_id", localId); }
    // No game adds data of its own.
    std::optional<AnalyticsValue> GameSpecificData() const { return std::nullopt; }
};
