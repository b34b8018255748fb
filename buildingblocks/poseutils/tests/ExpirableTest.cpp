/*
 * Checks a date range running from 2024-12-01 to 2025-01-01 against a clock the tests control:
 * when it is active, when it is expired, what malformed dates do, and the editor checks of both
 * dates. The answers follow the clock at the moment of each call, so one Expirable can be asked
 * again after the clock or the override has changed. The clock source and the save store are
 * global, so TearDown must take out what SetUp and ClockAt installed.
 */
#include "buildingblocks/poseutils/Expirable.h"

#include "engine/testing/LogCapture.h"
#include "foundation/appstate/AppClock.h"
#include "foundation/storage/SaveFileUtils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>

namespace Fizzmoor::Common {
namespace {

// The app clock at a chosen UTC moment (TZ=UTC), with a save file for the date override.
class ExpirableTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        // The C library takes up the new TZ here, so a local midnight is a UTC midnight whatever
        // zone the machine is in.
        tzset();
        folder = std::filesystem::temp_directory_path() /
                 ("jh-expirable-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A folder left by an aborted run could otherwise bring its saved date override into this
        // test.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        saveFile = std::make_unique<engine::SaveFileStore>(folder / "SaveFile.json");
        SaveFileUtils::UseStore(saveFile.get());
        season.startDate = "2024-12-01";
        season.endDate = "2025-01-01";
    }
    void TearDown() override {
        AppClock::SetSource({});
        // Detached before the reset, or the global would be left pointing at a destroyed store.
        SaveFileUtils::UseStore(nullptr);
        saveFile.reset();
        std::filesystem::remove_all(folder);
    }
    // Seconds since the epoch of a UTC date and time.
    static void ClockAt(int y, unsigned mo, unsigned d, int h, int mi, int s) {
        namespace c = std::chrono;
        const auto moment = c::sys_days{c::year{y} / c::month{mo} / c::day{d}} + c::hours{h} + c::minutes{mi} + c::seconds{s};
        const double value = static_cast<double>(c::duration_cast<c::seconds>(moment.time_since_epoch()).count());
        // Captured by value because the source outlives this call; the clock stands still until
        // the next ClockAt.
        AppClock::SetSource([value] { return value; });
    }

    engine::testing::LogCapture log;
    std::filesystem::path folder;
    std::unique_ptr<engine::SaveFileStore> saveFile;
    Expirable season;
};

TEST_F(ExpirableTest, ActiveUntilTheEndDatesMidnightThenExpired) {
    struct Case {
        int year;
        unsigned month, day;
        int h, m, s;
        bool active, expired;
    };
    // The start counts from its first second and the end date is exclusive: 2024-12-31 23:59:59 is
    // still active, one second later the season is expired. Before the start both answers are
    // false.
    const Case cases[] = {{2024, 11, 30, 23, 59, 59, false, false}, {2024, 12, 1, 0, 0, 0, true, false},
                          {2024, 12, 31, 23, 59, 59, true, false}, {2025, 1, 1, 0, 0, 0, false, true},
                          {2025, 6, 1, 12, 0, 0, false, true}};
    for (const Case& c : cases) {
        ClockAt(c.year, c.month, c.day, c.h, c.m, c.s);
        EXPECT_EQ(season.IsActive(), c.active) << c.year << "-" << c.month << "-" << c.day << " " << c.h;
        EXPECT_EQ(season.IsExpired(), c.expired) << c.year << "-" << c.month << "-" << c.day << " " << c.h;
    }
}

TEST_F(ExpirableTest, TheDeveloperDateOverrideMovesTheAppClock) {
    ClockAt(2026, 6, 1, 12, 0, 0);
    EXPECT_TRUE(season.IsExpired());
    // The clock source still says June 2026; the stored date alone moves the season back into its
    // range.
    SaveFileUtils::store().Save<std::string>("kOverridenDeviceDate", "2024-12-24");
    EXPECT_TRUE(season.IsActive());
    EXPECT_FALSE(season.IsExpired());
}

TEST_F(ExpirableTest, AnUnparsableDateSwitchesNothingAndSaysSoEveryTime) {
    ClockAt(2024, 12, 15, 12, 0, 0);
    season.startDate = "2024-12-1";
    EXPECT_FALSE(season.IsActive());
    EXPECT_FALSE(season.IsExpired());
    EXPECT_FALSE(season.IsActive());
    // Both queries report the bad range, and a repeated query reports it again, hence three errors
    // for three calls.
    EXPECT_EQ(log.Count(engine::LogLevel::Error, Expirable::kInvalidRangeError), 3);
}

TEST_F(ExpirableTest, EditorChecksOfTheDates) {
    EXPECT_TRUE(season.ValidateDate("2024-02-29"));
    EXPECT_FALSE(season.ValidateDate("2023-02-29"));
    EXPECT_FALSE(season.ValidateDate("2024-12-1"));
    EXPECT_FALSE(season.ValidateDate(" 2024-12-01"));
    EXPECT_TRUE(season.ValidateEndDate("2024-12-02"));
    EXPECT_FALSE(season.ValidateEndDate("2024-12-01")) << "not after the start";
    EXPECT_FALSE(season.ValidateEndDate("later"));
    // With an unreadable start only the end date's own form is checked.
    season.startDate = "soon";
    EXPECT_TRUE(season.ValidateEndDate("2024-01-01")) << "nothing to compare with";
}

}  // namespace
}  // namespace Fizzmoor::Common
