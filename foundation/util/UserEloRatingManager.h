#pragma once

#include "foundation/util/EloRatingSystem.h"

#include <functional>
#include <optional>

// Keeps the current backend user's rating for one game type and updates it after a game.
// The backend gateway supplies the user's stored record and takes the updated one (it stores the
// user locally and saves it to the backend in the background); ParseGraphQLManager::EloRatingAccess
// binds a manager to the gateway's current user. A manager without that binding, or without a
// user, updates nothing and logs so.
class UserEloRatingManager {
public:
    enum class GameType { Glimmerbat = 0 };

    struct UserAccess {
        // The current user's record for the game type; nothing without a user or a record.
        std::function<std::optional<EloRatingRecord>()> currentRecord;
        // Replaces the current user's record, without waiting for the backend; false when there is
        // no user to update.
        std::function<bool(const EloRatingRecord&)> updateRecord;
    };

    explicit UserEloRatingManager(GameType gameType, UserAccess access = {});

    // Throws std::logic_error for a game type other than Glimmerbat.
    EloRatingRecord GetPlayerRecord() const;
    static constexpr const char* kNotUpdatedError =
        "UserEloRatingManager: No current backend user to update; the ELO record was not saved";

    float GetPlayerRating() const { return GetPlayerRecord().rating; }
    std::optional<float> GetOpponentRating() const { return opponentRating; }
    void SetOpponentRating(float rating);
    void SetPlayerGameResult(EloRatingSystem::GameResult result);

    EloRatingSystem& eloRatingSystem;
    GameType gameType;
    std::optional<float> opponentRating;

private:
    UserAccess access_;
};
