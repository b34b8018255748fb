/*
 * Checks the daily pick against a second generator seeded the same way, so expected games are
 * worked out and not written down. The seed depends on the time zone, so tests that rely on it
 * hold a ZoneGuard before making a loader. Make creates a tile with its games and overrides and
 * returns the loader after its first pick; later days come from ChangeGameForToday. Games are
 * mostly compared by pointer, which works because pool, overrides and tests share the same
 * objects.
 */
#include "engine/base/Random.h"
#include "foundation/appstate/JollyHopDateTime.h"
#include "foundation/util/RandomUtils.h"
#include "landing/gallery/GameOfTheDayOverrideEntry.h"
#include "landing/gallery/GameOfTheDayUnlockable.h"
#include "landing/gallery/PartyMetaGameTile.h"
#include "landing/gallery/TimeLimitedGameLoader.h"
#include "landing/testing/LandingServicesFixture.h"

#include <cstdlib>
#include <ctime>
#include <optional>
#include <random>
#include <string>

namespace {

using Fizzmoor::Common::GameId;
using Fizzmoor::Common::GameOfTheDayOverrideEntry;
using Fizzmoor::Common::PartyMetaGameTile;
using Fizzmoor::Common::TimeLimitedGameLoader;

// Two calls with the same id give two different objects, and the loader finds its current game in
// the pool by pointer, so a test must keep the one it wants to compare.
std::shared_ptr<ActivityBase> Game(GameId id) {
    auto game = std::make_shared<ActivityBase>();
    game->id = id;
    return game;
}

// Runs with the TZ time zone, put back afterwards.
class ZoneGuard {
public:
    explicit ZoneGuard(const char* zone) {
        // Copied into a string before setenv runs, because the pointer from getenv may not outlive
        // a change to the variable.
        if (const char* old = std::getenv("TZ")) previous_ = old;
        setenv("TZ", zone, 1);
        // Makes the C library take up the new zone for the conversions that follow.
        tzset();
    }
    ~ZoneGuard() {
        if (previous_) setenv("TZ", previous_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    // Empty when TZ was not set at all, in which case the destructor removes the variable instead
    // of setting it.
    std::optional<std::string> previous_;
};

class TimeLimitedGameLoaderTest : public LandingServicesFixture {
protected:
    TimeLimitedGameLoader* Make(std::vector<std::shared_ptr<ActivityBase>> games,
                                std::vector<GameOfTheDayOverrideEntry> overrides = {}) {
        TimeLimitedGameLoader* made = nullptr;
        test->LoadScene([&](engine::Scene& scene) {
            engine::GameObject& object = scene.CreateGameObject("Tile");
            auto& tile = object.AddComponent<PartyMetaGameTile>();
            // Games and overrides are filled in while the scene is being built, since OnCreated
            // reads them for the first pick. No emblem is attached, so the picks run without one.
            tile.miniGames = games;
            made = &object.AddComponent<TimeLimitedGameLoader>();
            made->tile = &tile;
            made->gameOfTheDayOverrides.overrides = overrides;
        });
        return made;
    }
    // The pick a fresh generator with that seed gives for a pool of `size`.
    static int FirstDraw(int32_t seed, int min, int size) {
        std::mt19937 generator(static_cast<uint32_t>(seed));
        return std::uniform_int_distribution<int>(min, size - 1)(generator);
    }
    std::vector<std::shared_ptr<ActivityBase>> five{Game(GameId::CatStack), Game(GameId::ClawSquat), Game(GameId::DeroRuri),
                                                    Game(GameId::ShakeItOff), Game(GameId::VadoZedo)};
};

TEST_F(TimeLimitedGameLoaderTest, ThePoolLeavesOutTheThreeGamesAndThePickFollowsTheLocalMidnightSeed) {
    ZoneGuard zone("UTC");
    auto pool = five;
    // One excluded game goes in the middle and two at the end, so the filter has to drop them by
    // id while keeping the other five in order.
    pool.insert(pool.begin() + 1, Game(GameId::RezOzovida));
    pool.push_back(Game(GameId::ChopperRace));
    pool.push_back(Game(GameId::CopyCat));
    TimeLimitedGameLoader* loader = Make(pool);
    ASSERT_EQ(loader->gamePool.size(), 5u);
    for (const auto& game : loader->gamePool) {
        EXPECT_NE(game->id, GameId::RezOzovida);
        EXPECT_NE(game->id, GameId::ChopperRace);
        EXPECT_NE(game->id, GameId::CopyCat);
    }
    // The fixture's clock stands at 2026-12-27 (UTC): the seed is that day's midnight.
    const int32_t seed = TimeLimitedGameLoader::SeedOf(loader->today);
    // This is 20814 days of 86400 seconds, a whole number of days because the zone is UTC.
    EXPECT_EQ(seed, static_cast<int32_t>(1798329600));
    ASSERT_TRUE(loader->gameForToday);
    EXPECT_EQ(loader->gameForToday, loader->gamePool[static_cast<size_t>(FirstDraw(seed, 0, 5))]);

    TimeLimitedGameLoader* second = Make(pool);
    EXPECT_EQ(second->gameForToday->id, loader->gameForToday->id) << "same date, same zone, same game";
}

TEST_F(TimeLimitedGameLoaderTest, SeedsOfConsecutiveDaysDifferByTheDayLengthAndAZoneEastIsAnHourLower) {
    std::tm day{};
    day.tm_year = 2026 - 1900;
    day.tm_mon = 2;  // March
    day.tm_mday = 28;
    int32_t utc = 0;
    {
        ZoneGuard zone("UTC");
        utc = TimeLimitedGameLoader::SeedOf(day);
        std::tm next = day;
        next.tm_mday += 1;
        // The 29th is reached by adding to tm_mday, the same way ChangeGameForToday moves on.
        EXPECT_EQ(TimeLimitedGameLoader::SeedOf(next) - utc, 86400);
    }
    {
        // The sign in these zone names is reversed: GMT-1 lies east. Midnight comes there an hour
        // sooner, so the seed is 3600 lower.
        ZoneGuard zone("Etc/GMT-1");  // one hour east of UTC
        EXPECT_EQ(TimeLimitedGameLoader::SeedOf(day), utc - 3600);
    }
    {
        ZoneGuard zone("Europe/Berlin");  // clocks go forward on 29 March 2026
        std::tm saturday = day;
        std::tm sunday = day;
        sunday.tm_mday = 29;
        std::tm monday = day;
        monday.tm_mday = 30;
        // Sunday lasts 23 hours, 82800 s. The result depends on SeedOf setting tm_isdst to -1:
        // these dates carry 0, which would read Monday's midnight as winter time and give 86400.
        EXPECT_EQ(TimeLimitedGameLoader::SeedOf(monday) - TimeLimitedGameLoader::SeedOf(sunday), 82800);
        EXPECT_EQ(TimeLimitedGameLoader::SeedOf(sunday) - TimeLimitedGameLoader::SeedOf(saturday), 86400);
    }
}

TEST_F(TimeLimitedGameLoaderTest, AnOverrideDatedTodayWinsWithoutADrawEvenOutsideThePool) {
    ZoneGuard zone("UTC");
    auto special = Game(GameId::CopyCat);
    // Yesterday's entry is passed over, and of the two for today the first in the list wins.
    // CopyCat is also one of the games kept out of the pool, so the override cannot have come from
    // a draw.
    TimeLimitedGameLoader* loader = Make(five, {{"2026-12-26", Game(GameId::CatStack)}, {"2026-12-27", special}, {"2026-12-27", Game(GameId::VadoZedo)}});
    EXPECT_EQ(loader->gameForToday, special);
    // No number was drawn: a re-pick draws the first number of the next day's seed.
    loader->ChangeGameForToday();
    // The overridden game is not in the pool, so the search leaves current at -1 and a step j of 1
    // to 4 leads to index j - 1, that is 0 to 3.
    const int j = FirstDraw(TimeLimitedGameLoader::SeedOf(loader->today), 1, 5);
    EXPECT_EQ(loader->gameForToday, five[static_cast<size_t>(j - 1)]);
}

TEST_F(TimeLimitedGameLoaderTest, ThePickLeavesTheAppsGeneratorAloneSoIdsDrawnAfterItDifferFromLaunchToLaunch) {
    ZoneGuard zone("UTC");
    // Two launches on the same day: the app's generator starts from different states, the tile
    // is created, then a session id is drawn.
    std::string ids[2];
    std::shared_ptr<ActivityBase> picks[2];
    for (uint32_t launch = 0; launch < 2; ++launch) {
        // Different states stand for two launches. The loader seeds its own generator from the
        // date, so the picks agree all the same.
        engine::Random::InitState(1000 + launch);
        TimeLimitedGameLoader* loader = Make(five);
        picks[launch] = loader->gameForToday;
        ids[launch] = Utils::RandomUtils::NewParseLocalId(10);
        // The app's sequence goes on where it was, as if no tile had been made.
        engine::Random::InitState(1000 + launch);
        // Setting the state back and drawing again must give the same id; a single number taken by
        // the loader from the shared generator would have shifted the first one.
        EXPECT_EQ(ids[launch], Utils::RandomUtils::NewParseLocalId(10)) << "launch " << launch;
    }
    EXPECT_EQ(picks[0], picks[1]) << "one game all day";
    EXPECT_NE(ids[0], ids[1]);
}

TEST_F(TimeLimitedGameLoaderTest, TheOverrideLookupUsesTheAppClocksDateAndMalformedDatesNeverMatch) {
    ZoneGuard zone("UTC");
    // Saved before the loader is made, because the override lookup asks for today's date during
    // creation.
    saveFile->Save(JollyHopDateTime::kOverridenDeviceDateKey, std::string("2027-01-05"));
    auto special = Game(GameId::EggDrop);
    // Dates are compared as plain text, so the first two entries do not match although they name
    // the same day; only the padded form does.
    TimeLimitedGameLoader* loader = Make(five, {{"2027-1-5", Game(GameId::CatStack)}, {"05/01/2027", Game(GameId::CatStack)},
                                                {"2027-01-05", special}});
    EXPECT_EQ(loader->gameForToday, special);
    // The saved date steers the override lookup alone. LocalMidnightNow reads the app clock, so
    // the seed is still that of 27 December.
    EXPECT_EQ(TimeLimitedGameLoader::SeedOf(loader->today), static_cast<int32_t>(1798329600)) << "the seed keeps the device's date";

    saveFile->Save(JollyHopDateTime::kOverridenDeviceDateKey, std::string("2027-02-30"));
    // The entry and the saved date are the same text, so only the refusal of 30 February keeps
    // them from matching. EggDrop is not among the five, so no draw could return it either.
    TimeLimitedGameLoader* other = Make(five, {{"2027-02-30", special}});
    EXPECT_NE(other->gameForToday, special) << "an invalid override date is no date";
}

TEST_F(TimeLimitedGameLoaderTest, TheNextDayNeverRepeatsTheGameOfAPoolOfFiveAndKeepsThatOfAPoolOfOne) {
    ZoneGuard zone("UTC");
    TimeLimitedGameLoader* loader = Make(five);
    // A step of 1 to 4 in a pool of five never comes back to its start. Thirty days from 27
    // December also cross the ends of the month and the year.
    for (int day = 0; day < 30; ++day) {
        const auto before = loader->gameForToday;
        loader->ChangeGameForToday();
        EXPECT_NE(loader->gameForToday, before) << "day " << day;
    }
    TimeLimitedGameLoader* single = Make({Game(GameId::CatStack)});
    const auto only = single->gameForToday;
    single->ChangeGameForToday();
    EXPECT_EQ(single->gameForToday, only);
    // The day still moves from 27 to 28 when the single game stays the same.
    EXPECT_EQ(single->today.tm_mday, 28);
}

// Uses one override only, so the re-pick is checked without other entries for the same or another
// day.
TEST_F(TimeLimitedGameLoaderTest, ARePickAfterAnOverrideOutsideThePoolStartsFromMinusOne) {
    ZoneGuard zone("UTC");
    TimeLimitedGameLoader* loader = Make(five, {{"2026-12-27", Game(GameId::CopyCat)}});
    loader->ChangeGameForToday();
    const int j = FirstDraw(TimeLimitedGameLoader::SeedOf(loader->today), 1, 5);
    EXPECT_EQ(loader->gameForToday, five[static_cast<size_t>(j - 1)]);
}

TEST_F(TimeLimitedGameLoaderTest, AnEmptyPoolWithoutOverridePicksNothingAndSaysSo) {
    // The only game is one the filter drops, so the tile has a game but the pool is empty.
    TimeLimitedGameLoader* loader = Make({Game(GameId::RezOzovida)});
    EXPECT_FALSE(loader->gameForToday);
    EXPECT_TRUE(test->log().Contains("no game to pick"));
    // With no game set, the next day goes through the first-pick branch again and also ends
    // without one.
    loader->ChangeGameForToday();
    EXPECT_FALSE(loader->gameForToday);
}

TEST_F(TimeLimitedGameLoaderTest, DatesAreValidOnlyInTheExactFormat) {
    struct Case {
        const char* text;
        bool valid;
    };
    // Missing zeros, a day February does not have, another field order and a leading space are
    // each refused; the format has to match from the first character on.
    for (const Case& c : {Case{"2026-12-27", true}, Case{"2026-2-7", false}, Case{"2026-02-30", false}, Case{"27.12.2026", false},
                          Case{"", false}, Case{" 2026-12-27", false}}) {
        EXPECT_EQ(GameOfTheDayOverrideEntry::ValidateDate(c.text), c.valid) << c.text;
    }
}

TEST_F(TimeLimitedGameLoaderTest, TheGameOfTheDayTileIsNeverLocked) {
    Fizzmoor::Common::GameOfTheDayUnlockable* unlockable = nullptr;
    test->LoadScene([&](engine::Scene& scene) {
        unlockable = &scene.CreateGameObject("Tile").AddComponent<Fizzmoor::Common::GameOfTheDayUnlockable>();
    });
    // Read without the test setting any progress. At 100 a tile's OnStarted takes its unlocked
    // branch and never subscribes.
    EXPECT_EQ(unlockable->progress.Value(), 100);
}

}  // namespace
