/*
 * Turns a finished game into a rating update: the player's record is read through UserAccess,
 * recalculated against the opponent's rating and handed back through the same access. No record is
 * cached here, so each read asks the callback again. SetOpponentRating has to come before
 * SetPlayerGameResult, and its value stays in use for later results until it is replaced.
 */
#include "foundation/util/UserEloRatingManager.h"

#include "engine/base/Log.h"

#include <fmt/format.h>

#include <stdexcept>

namespace {
const char* ResultName(EloRatingSystem::GameResult result) {
    return result == EloRatingSystem::GameResult::Won ? "Won" : "Lost";
}
}  // namespace

UserEloRatingManager::UserEloRatingManager(GameType gameType, UserAccess access)
    : eloRatingSystem(EloRatingSystem::instance()), gameType(gameType), access_(std::move(access)) {}

EloRatingRecord UserEloRatingManager::GetPlayerRecord() const {
    if (gameType != GameType::Glimmerbat) throw std::logic_error("UserEloRatingManager: game type not implemented");
    // An unset callback counts as no record. Either way the player starts from a new record, which
    // this method does not save.
    std::optional<EloRatingRecord> stored = access_.currentRecord ? access_.currentRecord() : std::nullopt;
    EloRatingRecord record = stored ? *stored : eloRatingSystem.CreateNewRecord();
    engine::LogInfo(fmt::format("UserEloRatingManager: Player ELO rating record: rating={} maximumRating={} numberOfPlayedGames={}",
                                record.rating, record.maximumRating, record.numberOfPlayedGames));
    return record;
}

void UserEloRatingManager::SetOpponentRating(float rating) {
    opponentRating = rating;
    engine::LogInfo(fmt::format("UserEloRatingManager: Got opponent rating: {}", rating));
}

void UserEloRatingManager::SetPlayerGameResult(EloRatingSystem::GameResult result) {
    if (!opponentRating) {
        engine::LogError("UserEloRatingManager: Missing opponent rating when setting game result");
        return;
    }
    EloRatingRecord old = GetPlayerRecord();
    // The update changes its argument in place, so it works on a copy and old keeps the previous
    // rating for the log lines.
    EloRatingRecord record = old;
    eloRatingSystem.UpdateRecordWithGameResult(record, *opponentRating, result);
    // The unset check comes first because calling an empty std::function throws.
    if (!access_.updateRecord || !access_.updateRecord(record)) {
        engine::LogError(fmt::format("{}: oldRating={}, opponentRating={}, gameResult={}", kNotUpdatedError, old.rating,
                                     *opponentRating, ResultName(result)));
        return;
    }
    engine::LogInfo(fmt::format(
        "UserEloRatingManager: Updated current user with updated ELO record: oldRating={}, opponentRating={}, gameResult={}, "
        "rating={} maximumRating={} numberOfPlayedGames={}",
        old.rating, *opponentRating, ResultName(result), record.rating, record.maximumRating, record.numberOfPlayedGames));
}
