/*
 * Holds the weighted list of games and draws from it. InitRandomizerWithGames fills the list for a
 * meta game, SelectRandomGameFromSubset narrows it to a pool and rolls, and WalkWheel turns the
 * roll into an entry. The draw leaves the weights alone: lowering a played game and raising the
 * others back are separate calls. Drawn entries are pointers into the list, so they become invalid
 * when it is cleared.
 */
#include "landing/metagame/GameRandomizer.h"

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/SceneManager.h"
#include "foundation/devtools/DebugOptions.h"

#include <fmt/format.h>

#include <algorithm>

namespace Fizzmoor::Common {
namespace {

std::vector<GameRandomizer::WeightedGame> gGameList;
std::optional<std::string> gMetaGameId;

float BaseWeight(const GameRandomizer::Game& game) { return game ? game->randomnessWeight() : 0.0f; }

// A game without a registered scene could not be loaded, so it never enters a draw.
bool IsPlayable(const GameRandomizer::Game& game) {
    return game && !game->sceneName.empty() && engine::SceneManager::IsRegistered(game->sceneName);
}

}  // namespace

// The weight reads the member, not the parameter, which is empty after the move. This relies on
// game being declared before currentWeight.
GameRandomizer::WeightedGame::WeightedGame(Game g) : game(std::move(g)), currentWeight(BaseWeight(game)) {}

void GameRandomizer::WeightedGame::DecreaseRandomnessWeight() {
    if (isPlayed) return;
    isPlayed = true;
    // The loss is a share of the base weight, not of the current one. With base 1 and rate 0.8,
    // 1.0 falls to 0.2, while 0.5 would stop at the floor of 0.1. The game must not be null here.
    currentWeight = std::max(0.1f, currentWeight - game->perPlayDecreaseRate * BaseWeight(game));
}

void GameRandomizer::WeightedGame::IncreaseRandomnessWeight() {
    isPlayed = false;
    float base = BaseWeight(game);
    // With base 1 and rate 0.25, a weight of 0.2 climbs to 0.45, 0.7, 0.95 and then stops at 1.
    currentWeight = std::min(currentWeight + game->perIdleIncreaseRate * base, base);
}

void GameRandomizer::InitRandomizerWithGames(const std::vector<Game>& games, const std::optional<std::string>& id) {
    // The same id keeps the list, so weights changed by earlier plays survive repeated calls.
    if (id == gMetaGameId) return;
    gMetaGameId = id;
    gGameList.clear();
    for (const Game& game : games) {
        if (game) gGameList.emplace_back(game);
    }
}

void GameRandomizer::IncreaseRandomnessWeightForAllGames() {
    for (WeightedGame& entry : gGameList) entry.IncreaseRandomnessWeight();
}

GameRandomizer::WeightedGame* GameRandomizer::SelectRandomGameFromSubset(const std::vector<Game>& subset) {
    std::vector<WeightedGame*> pool;
    for (WeightedGame& entry : gGameList) {
        // Games are compared by pointer, so a separate copy of a definition does not match. A game
        // repeated in the subset still enters the pool once.
        bool listed = std::find(subset.begin(), subset.end(), entry.game) != subset.end();
        if (listed && IsPlayable(entry.game)) pool.push_back(&entry);
    }
    DebugOptions* debug = DebugOptions::Current();
    if (debug) {
        for (WeightedGame* entry : pool) {
            // The debug choice skips the roll, but it works only for a game that is already in the
            // pool.
            if (entry->game->id == debug->guaranteedGame) return entry;
        }
    }
    float total = 0.0f;
    for (const WeightedGame* entry : pool) total += entry->currentWeight;
    return WalkWheel(pool, engine::Random::Range(0.0f, total));
}

GameRandomizer::WeightedGame* GameRandomizer::WalkWheel(const std::vector<WeightedGame*>& pool, float r) {
    float sum = 0.0f;
    for (WeightedGame* entry : pool) {
        // With weights 1, 0.5 and 0.1, a roll of 1.2 passes the first sum of 1 and stops at 1.5,
        // the second entry.
        sum += entry->currentWeight;
        if (sum >= r) return entry;
    }
    // Rounding can leave the last sum just below the total; the last entry owns the end of the wheel.
    return pool.empty() ? nullptr : pool.back();
}

void GameRandomizer::ResetState() {
    gGameList.clear();
    // Forgetting the id as well lets the next initialisation with that same id rebuild the list.
    gMetaGameId.reset();
}

void GameRandomizer::LogGameProbabilities(const std::vector<WeightedGame>& games) {
    for (const WeightedGame& entry : games) {
        engine::LogInfo(fmt::format("[{}]: {}\n", entry.game ? entry.game->DisplayName() : std::string(), entry.currentWeight));
    }
}

const std::vector<GameRandomizer::WeightedGame>& GameRandomizer::gameList() { return gGameList; }
const std::optional<std::string>& GameRandomizer::metaGameId() { return gMetaGameId; }

}  // namespace Fizzmoor::Common
