/*
 * Pins the rating arithmetic with worked numbers, then drives UserEloRatingManager through lambdas
 * standing in for the backend user. The manager tests check both the record handed over and the
 * log text, because SetPlayerGameResult returns nothing and reports a failure only in the log.
 */
#include "foundation/util/UserEloRatingManager.h"

#include "engine/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(EloRatingTest, KFactorAndUpdates) {
    EloRatingSystem& elo = EloRatingSystem::instance();
    EloRatingRecord fresh = elo.CreateNewRecord();
    EloRatingRecord won = fresh;
    // Equal ratings give an expected score of 0.5, and a fresh record has K 40: 400 + 40 × (1 -
    // 0.5) = 420.
    elo.UpdateRecordWithGameResult(won, 400.0f, EloRatingSystem::GameResult::Won);
    EXPECT_FLOAT_EQ(won.rating, 420.0f);
    EXPECT_FLOAT_EQ(won.maximumRating, 420.0f);
    EXPECT_EQ(won.numberOfPlayedGames, 1);

    struct Case {
        EloRatingRecord record;
        float k;
    };
    // The cases sit on the edges: 29 games still give 40, 30 games give 20, and a maximum of 2400
    // gives 10. The third record shows that the maximum decides, since its current rating is only
    // 2000.
    const Case cases[] = {{{1000, 1000, 29}, 40}, {{1000, 2399, 30}, 20}, {{2000, 2400, 30}, 10}, {{1500, 2450, 100}, 10}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(elo.ComputeKFactor(c.record), c.k);

    EloRatingRecord strong{2500, 2500, 50};
    // K is 10 here, so an even loss costs 10 × 0.5 = 5 points.
    elo.UpdateRecordWithGameResult(strong, 2500, EloRatingSystem::GameResult::Lost);
    EXPECT_FLOAT_EQ(strong.rating, 2495.0f);
    EXPECT_FLOAT_EQ(strong.maximumRating, 2500.0f) << "a loss never lowers the maximum";
    EXPECT_NEAR(elo.ComputeRatingDifferenceForWinningProbabilityDifference(0.0f), 0.0f, 1e-4f);
    // A difference of 0.25 above even means a winning probability of 0.75, odds of 3 to 1, hence
    // 400 × log10(3), about 191 points.
    EXPECT_NEAR(elo.ComputeRatingDifferenceForWinningProbabilityDifference(0.25f), 400.0f * std::log10(3.0f), 1e-3f);
    EloRatingRecord unchanged = fresh;
    // 2 is neither Won nor Lost; the throw has to leave the record as it was.
    EXPECT_THROW(elo.UpdateRecordWithGameResult(unchanged, 400, static_cast<EloRatingSystem::GameResult>(2)), std::logic_error);
    EXPECT_EQ(unchanged, fresh);
}

TEST(EloRatingTest, ManagerNeedsAnOpponentAndWritesTheUpdatedRecord) {
    engine::testing::LogCapture log;
    // Both lambdas capture this by reference, so what the manager writes is what it reads next.
    // Empty at first, it makes the manager start from a new record.
    std::optional<EloRatingRecord> stored;
    UserEloRatingManager manager(UserEloRatingManager::GameType::Glimmerbat,
                                 {[&] { return stored; }, [&](const EloRatingRecord& r) {
                                      stored = r;
                                      return true;
                                  }});
    // No opponent rating is set yet, so the result is refused before updateRecord is reached.
    manager.SetPlayerGameResult(EloRatingSystem::GameResult::Won);
    EXPECT_TRUE(log.Contains("UserEloRatingManager: Missing opponent rating when setting game result"));
    EXPECT_FALSE(stored);
    manager.SetOpponentRating(400);
    manager.SetPlayerGameResult(EloRatingSystem::GameResult::Won);
    ASSERT_TRUE(stored);
    EXPECT_FLOAT_EQ(stored->rating, 420.0f);
    EXPECT_TRUE(log.Contains("oldRating=400, opponentRating=400, gameResult=Won, rating=420 maximumRating=420 numberOfPlayedGames=1"));
    EXPECT_FLOAT_EQ(manager.GetPlayerRating(), 420.0f);
}

// Nothing to write the record to: no binding, or a binding that finds no user. Neither may claim
// the update.
TEST(EloRatingTest, AManagerThatUpdatedNothingLogsTheFailureNotTheUpdate) {
    struct Case {
        const char* name;
        UserEloRatingManager::UserAccess access;
    };
    int refused = 0;
    for (const Case& c : {Case{"no binding", {}},
                          Case{"no user", {[] { return std::optional<EloRatingRecord>(); },
                                           [&](const EloRatingRecord&) {
                                               ++refused;
                                               return false;
                                           }}}}) {
        SCOPED_TRACE(c.name);
        // A new capture for each case keeps the error count of 1 from including the previous case.
        engine::testing::LogCapture log;
        UserEloRatingManager manager(UserEloRatingManager::GameType::Glimmerbat, c.access);
        manager.SetOpponentRating(400);
        manager.SetPlayerGameResult(EloRatingSystem::GameResult::Lost);
        EXPECT_FALSE(log.Contains("Updated current user with updated ELO record"));
        EXPECT_EQ(log.Count(engine::LogLevel::Error, UserEloRatingManager::kNotUpdatedError), 1);
        EXPECT_TRUE(log.Contains("oldRating=400, opponentRating=400, gameResult=Lost"));
    }
    // Only the "no user" case has a callback to call; "no binding" stops at the unset check.
    EXPECT_EQ(refused, 1);
}

}  // namespace
