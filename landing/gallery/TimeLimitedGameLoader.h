#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "foundation/analytics/ActivityBase.h"
#include "landing/gallery/GameEmblem.h"
#include "landing/gallery/GameOfTheDayOverrides.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <random>
#include <vector>

namespace Fizzmoor::Common {

class PartyMetaGameTile;

// The game-of-the-day pick of its tile: one game per local date, the same on every device in the
// same time zone (a generator of its own seeded from the local midnight, so that every other draw
// of the app stays random), unless a dated override names the day's game. Picked when created;
// shown on the tile's emblem. Main thread.
class TimeLimitedGameLoader : public engine::Component {
public:
    engine::Ref<PartyMetaGameTile> tile;
    engine::Ref<GameEmblem> gameIcon;
    GameOfTheDayOverrides gameOfTheDayOverrides;
    std::shared_ptr<ActivityBase> gameForToday;
    // The local midnight of the day the pick is for.
    std::tm today{};
    std::vector<std::shared_ptr<ActivityBase>> gamePool;

    void OnCreated() override;

    // Seeds the day's generator and picks (or re-picks, when a game is set) the day's game.
    void PickGameForToday(int32_t seed);
    // One day on (or the developer refresh time), then a re-pick.
    void ChangeGameForToday();

    // Unix seconds of a local date and time, cut to 32 bits.
    static int32_t SeedOf(std::tm local);
    // The device's local midnight of its current date.
    static std::tm LocalMidnightNow();

private:
    // Uniform in [minInclusive, maxExclusive) from the day's generator.
    int DayDraw(int minInclusive, int maxExclusive);
    std::mt19937 dayGenerator_;
};

}  // namespace Fizzmoor::Common
