/*
 * Chooses one game per local day by seeding a private generator with that day's midnight.
 * OnCreated filters the tile's games into the pool, fixes today and makes the first pick, where a
 * dated override comes before any draw. ChangeGameForToday moves today on and picks again with a
 * game already set, which steps away from the current one instead of drawing freely.
 */
#include "landing/gallery/TimeLimitedGameLoader.h"

#include "engine/base/Log.h"
#include "foundation/appstate/AppClock.h"
#include "foundation/appstate/JollyHopDateTime.h"
#include "foundation/config/PlatformUtils.h"
#include "foundation/devtools/DebugOptions.h"
#include "landing/gallery/PartyMetaGameTile.h"

#include <algorithm>
#include <cmath>

namespace Fizzmoor::Common {

std::tm TimeLimitedGameLoader::LocalMidnightNow() {
    const std::time_t now = static_cast<std::time_t>(std::floor(AppClock::UtcNowSeconds()));
    std::tm local{};
    localtime_r(&now, &local);
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    // Minus one lets mktime work out whether summer time applies on that date.
    local.tm_isdst = -1;
    return local;
}

int32_t TimeLimitedGameLoader::SeedOf(std::tm local) {
    local.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&local);
    return static_cast<int32_t>(static_cast<int64_t>(seconds));
}

void TimeLimitedGameLoader::OnCreated() {
    gamePool.clear();
    if (tile) {
        for (const auto& game : tile->miniGames) {
            if (!game) continue;
            if (game->id == GameId::RezOzovida || game->id == GameId::ChopperRace || game->id == GameId::CopyCat) continue;
            gamePool.push_back(game);
        }
    }
    today = LocalMidnightNow();
    PickGameForToday(SeedOf(today));
}

int TimeLimitedGameLoader::DayDraw(int minInclusive, int maxExclusive) {
    // An empty range gives its lower bound, as the distribution needs a minimum no greater than
    // its maximum.
    if (maxExclusive <= minInclusive) return minInclusive;
    return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(dayGenerator_);
}

void TimeLimitedGameLoader::PickGameForToday(int32_t seed) {
    dayGenerator_.seed(static_cast<uint32_t>(seed));
    const int size = static_cast<int>(gamePool.size());
    int index = -1;
    if (!gameForToday) {
        const std::string date = JollyHopDateTime::Today();
        for (const auto& entry : gameOfTheDayOverrides.overrides) {
            if (entry.date == date && entry.activity) {
                gameForToday = entry.activity;
                if (gameIcon) gameIcon->SetGame(*gameForToday);
                return;
            }
        }
        if (size == 0) {
            engine::LogError("TimeLimitedGameLoader: no game to pick for today");
            return;
        }
        index = DayDraw(0, size);
    } else {
        if (size == 0) return;
        int current = -1;
        for (int i = 0; i < size; ++i) {
            if (gamePool[static_cast<size_t>(i)] == gameForToday) current = i;
        }
        // A step of 1 to size - 1 cannot land on the current game: with five games, current 3 and
        // step 2, the index is 5 % 5 = 0. A pool of one gets step 1 and returns to index 0. A game
        // outside the pool leaves current at -1, so the index is the step less one.
        const int j = size == 1 ? 1 : DayDraw(1, size);
        index = ((current + j) % size + size) % size;
    }
    gameForToday = gamePool[static_cast<size_t>(index)];
    if (gameIcon && gameForToday) gameIcon->SetGame(*gameForToday);
}

void TimeLimitedGameLoader::ChangeGameForToday() {
    const DebugOptions* options = DebugOptions::Current();
    if (!PlatformUtils::isProduction && options && options->overrideGameOfTheDayRefreshTime()) {
        today.tm_sec += static_cast<int>(options->gameOfTheDayCountRefreshTime());
    } else {
        today.tm_mday += 1;
    }
    today.tm_isdst = -1;
    // Carries overflow, such as day 32, into the next month before the seed is taken.
    std::time_t normalised = std::mktime(&today);
    localtime_r(&normalised, &today);
    PickGameForToday(SeedOf(today));
}

}  // namespace Fizzmoor::Common
