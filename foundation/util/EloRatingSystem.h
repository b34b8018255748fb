#pragma once

#include <cstdint>

// One player's rating for one game type; stored in the backend user record.
struct EloRatingRecord {
    float rating = 0.0f;
    float maximumRating = 0.0f;
    int32_t numberOfPlayedGames = 0;
    bool operator==(const EloRatingRecord&) const = default;
};

// Elo arithmetic, in 32-bit floats.
class EloRatingSystem {
public:
    enum class GameResult { Won = 0, Lost = 1 };

    static EloRatingSystem& instance();

    EloRatingRecord CreateNewRecord() const { return {400.0f, 400.0f, 0}; }
    // 40 for the first 30 games, then 20 until the maximum has reached 2400, then 10.
    float ComputeKFactor(const EloRatingRecord& record) const;
    float ComputeWinningProbability(float playerRating, float opponentRating) const;
    // The rating difference (opponent minus player) at which the winning probability is 0.5 - d.
    float ComputeRatingDifferenceForWinningProbabilityDifference(float d) const;
    // Throws std::logic_error (record unchanged) for a result other than Won or Lost.
    void UpdateRecordWithGameResult(EloRatingRecord& record, float opponentRating, GameResult result) const;
};
