#pragma once

#include "foundation/analytics/ActivityBase.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Fizzmoor::Common {

// Roulette-wheel choice of the party match's games: each game of the current meta game's tile has
// a weight; a draw picks a game with probability weight / total. A played game loses most of its
// base weight and wins it back in steps at each match start. Only games whose scene is registered
// in this build enter a draw. Static state for the app run; main thread only.
class GameRandomizer {
public:
    using Game = std::shared_ptr<const ActivityBase>;

    class WeightedGame {
    public:
        explicit WeightedGame(Game game);

        // The game definition.
        Game game;
        // Its current share of the wheel; starts at the base weight.
        float currentWeight = 0.0f;
        // Lost weight since the last recovery step.
        bool isPlayed = false;

        // The play step: at most once between two recovery steps; never below 0.1.
        void DecreaseRandomnessWeight();
        // The recovery step: clears isPlayed; never above the base weight.
        void IncreaseRandomnessWeight();
    };

    // Rebuilds the list at base weights unless `id` is the meta game already held.
    static void InitRandomizerWithGames(const std::vector<Game>& games, const std::optional<std::string>& id);
    static void IncreaseRandomnessWeightForAllGames();
    // One draw among the listed games that have an entry and a registered scene; the live entry,
    // or null when none can be drawn. A random number is drawn even then.
    static WeightedGame* SelectRandomGameFromSubset(const std::vector<Game>& subset);
    static void ResetState();
    // The entry of the pool that the wheel gives for the roll r: the first whose running weight sum
    // reaches r (the last entry for a roll past the total); null for an empty pool.
    static WeightedGame* WalkWheel(const std::vector<WeightedGame*>& pool, float r);
    // One "[name]: weight" line per entry to the engine log.
    static void LogGameProbabilities(const std::vector<WeightedGame>& games);

    static const std::vector<WeightedGame>& gameList();
    static const std::optional<std::string>& metaGameId();
};

}  // namespace Fizzmoor::Common
