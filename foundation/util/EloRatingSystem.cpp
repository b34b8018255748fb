/*
 * Computes Elo winning chances and applies finished games to a player's record. An update takes
 * the K factor and the expected score from the record as it stood before the game, and only then
 * writes the rating, maximum and game count.
 */
#include "foundation/util/EloRatingSystem.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

EloRatingSystem& EloRatingSystem::instance() {
    static EloRatingSystem system;
    return system;
}

float EloRatingSystem::ComputeKFactor(const EloRatingRecord& record) const {
    if (record.numberOfPlayedGames < 30) return 40.0f;
    if (record.maximumRating < 2400.0f) return 20.0f;
    return 10.0f;
}

float EloRatingSystem::ComputeWinningProbability(float playerRating, float opponentRating) const {
    return 1.0f / (1.0f + std::pow(10.0f, (opponentRating - playerRating) / 400.0f));
}

float EloRatingSystem::ComputeRatingDifferenceForWinningProbabilityDifference(float d) const {
    // Inverts the winning probability, so d must lie strictly between -0.5 and 0.5. A d of 0.25
    // gives 400 × log10(3), about 191.
    return 400.0f * std::log10(1.0f / (0.5f - d) - 1.0f);
}

void EloRatingSystem::UpdateRecordWithGameResult(EloRatingRecord& record, float opponentRating, GameResult result) const {
    float k = ComputeKFactor(record);
    float expected = ComputeWinningProbability(record.rating, opponentRating);
    float score;
    switch (result) {
        case GameResult::Won: score = 1.0f; break;
        case GameResult::Lost: score = 0.0f; break;
        default: throw std::logic_error("EloRatingSystem: game result not implemented");
    }
    // A new player at 400 who beats an equal gains 40 × (1 - 0.5) = 20.
    float rating = record.rating + k * (score - expected);
    record.rating = rating;
    record.maximumRating = std::max(rating, record.maximumRating);
    record.numberOfPlayedGames += 1;
}
