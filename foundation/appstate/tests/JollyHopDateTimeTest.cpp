/*
 * Checks the app's own date and time, which follow the device clock unless the save file holds an
 * override date. Each test gets a fresh save file, a fixed clock and the UTC zone, then writes the
 * override and compares Now and Today with expected values.
 */
#include "foundation/appstate/AppClock.h"
#include "foundation/appstate/JollyHopDateTime.h"
#include "foundation/storage/SaveFileUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>

namespace {

using namespace std::chrono;

class JollyHopDateTimeTest : public ::testing::Test {
protected:
    // 2026-12-27 01:41:24 UTC.
    static constexpr double kDeviceNow = 1798335684.0;

    void SetUp() override {
        // The expected values are local times, so the zone is pinned; tzset makes the C library
        // pick up the changed variable.
        setenv("TZ", "UTC", 1);
        tzset();
        folder = std::filesystem::temp_directory_path() /
                 ("jh-datetime-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        saveFile = std::make_unique<engine::SaveFileStore>(folder / "SaveFile.json");
        SaveFileUtils::UseStore(saveFile.get());
        AppClock::SetSource([] { return kDeviceNow; });
    }
    void TearDown() override {
        AppClock::SetSource({});
        // The global pointer is cleared before the store it points to is destroyed.
        SaveFileUtils::UseStore(nullptr);
        saveFile.reset();
        std::filesystem::remove_all(folder);
    }

    // The same moment as kDeviceNow, written as local time: 1798335684 is 20814 whole days plus
    // 6084 s, and 6084 s is 1 h 41 min 24 s.
    static JollyHopDateTime::DateTime DeviceTime() {
        return local_days{year{2026} / December / 27} + hours{1} + minutes{41} + seconds{24};
    }

    std::filesystem::path folder;
    std::unique_ptr<engine::SaveFileStore> saveFile;
};

TEST_F(JollyHopDateTimeTest, WithoutAnOverrideNowIsTheDeviceClock) {
    EXPECT_EQ(JollyHopDateTime::Now(), DeviceTime());
    EXPECT_EQ(JollyHopDateTime::Today(), "2026-12-27");
}

TEST_F(JollyHopDateTimeTest, AStoredDateMovesTheAppToThatDayAtMidnight) {
    saveFile->Save<std::string>(JollyHopDateTime::kOverridenDeviceDateKey, "2023-02-14");
    // The override replaces the time of day too: the result is midnight, not 01:41:24 on that
    // date.
    EXPECT_EQ(JollyHopDateTime::Now(), local_days{year{2023} / February / 14});
    EXPECT_EQ(JollyHopDateTime::Today(), "2023-02-14");
    // Read on every call: clearing it goes back to the device clock.
    saveFile->Save<std::string>(JollyHopDateTime::kOverridenDeviceDateKey, "");
    EXPECT_EQ(JollyHopDateTime::Now(), DeviceTime());
}

TEST_F(JollyHopDateTimeTest, TextThatIsNotExactlyTheFormatIsIgnored) {
    // The texts fail in different ways. "20230-2-14" has the right length but misplaced dashes,
    // "abcd-ef-gh" has the right shape but no digits, and "2023-02-30" is well formed but names no
    // real day.
    for (const char* text : {"2023-2-14", "14.02.2023", " 2023-02-14", "2023-02-14 ", "2023-02-30", "2023/02/14",
                             "20230-2-14", "abcd-ef-gh", "2023-13-01"}) {
        saveFile->Save<std::string>(JollyHopDateTime::kOverridenDeviceDateKey, text);
        EXPECT_EQ(JollyHopDateTime::Now(), DeviceTime()) << '"' << text << '"';
    }
}

TEST_F(JollyHopDateTimeTest, AnUnreadableSaveFileFallsBackToTheDeviceClock) {
    // The store is closed before its file is overwritten; a new one then has to load the broken
    // text.
    saveFile.reset();
    {
        std::FILE* file = std::fopen((folder / "SaveFile.json").c_str(), "w");
        std::fputs("{not json", file);
        std::fclose(file);
    }
    saveFile = std::make_unique<engine::SaveFileStore>(folder / "SaveFile.json");
    // The pointer set in SetUp refers to the destroyed store, so the new one has to be installed.
    SaveFileUtils::UseStore(saveFile.get());
    EXPECT_EQ(JollyHopDateTime::Now(), DeviceTime());
}

TEST_F(JollyHopDateTimeTest, TodayKeepsEveryFieldAtItsWidth) {
    // A year below 1000 shows the zero padding; without it the text would be 999-1-5.
    saveFile->Save<std::string>(JollyHopDateTime::kOverridenDeviceDateKey, "0999-01-05");
    EXPECT_EQ(JollyHopDateTime::Today(), "0999-01-05");
}

}  // namespace
