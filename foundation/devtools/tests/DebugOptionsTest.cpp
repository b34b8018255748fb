/*
 * Tests the debug options: what is kept in the save file, how values are checked and parsed, and
 * which outside services they call. Each test works on its own temporary folder and store, with
 * the options created anew and no services set. A test that needs a date, locale or display list
 * supplies it as lambdas through SetServices, then reads results back from the options, the store
 * or the engine log.
 */
#include "foundation/devtools/DebugOptions.h"

#include "engine/testing/TestEngine.h"
#include "foundation/storage/SaveFileUtils.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class DebugOptionsTest : public ::testing::Test {
protected:
    DebugOptionsTest() {
        // The process id and test name keep runs that share the temporary directory from using
        // each other's save file.
        folder_ = std::filesystem::temp_directory_path() /
                  ("jh-debugoptions-" + std::to_string(getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        saveFile_ = std::make_unique<engine::SaveFileStore>(folder_ / "SaveFile.json");
        // SaveFileUtils gets a plain pointer; saveFile_ keeps ownership, so the destructor has to
        // unhook it before the member goes away.
        SaveFileUtils::UseStore(saveFile_.get());
        DebugOptions::SetServices({});
    }
    ~DebugOptionsTest() override {
        // Services may hold lambdas that capture a test's local variables, which are gone by now,
        // so they are dropped before the options are destroyed.
        DebugOptions::SetServices({});
        DebugOptions::DestroyCurrent();
        SaveFileUtils::UseStore(nullptr);
        std::filesystem::remove_all(folder_);
    }
    engine::testing::TestEngine test;
    // Members are initialised before the constructor body runs, so the options already exist when
    // the store is hooked up.
    DebugOptions& options = DebugOptions::CreateCurrent();
    std::filesystem::path folder_;
    std::unique_ptr<engine::SaveFileStore> saveFile_;
};

TEST_F(DebugOptionsTest, SavedOptionsDefaultOffAndLiveInTheSaveFile) {
    EXPECT_FALSE(options.showRateUsOnStart());
    EXPECT_FALSE(options.autoSelectGame());
    EXPECT_EQ(options.gameOfTheDayCountRefreshTime(), 86400);
    EXPECT_EQ(options.overridenDeviceDate(), "None");
    options.SetSkipCostumeSetup(true);
    // Reading the key straight from the store shows that the setter writes through and does not
    // just keep the value in memory.
    EXPECT_TRUE(saveFile_->Load<bool>("kSkipCostumeSetup", false));
    EXPECT_TRUE(options.skipCostumeSetup());
    options.ResetSaveFileData();
    EXPECT_TRUE(saveFile_->GetKeys().empty());
    EXPECT_FALSE(options.skipCostumeSetup());
}

TEST_F(DebugOptionsTest, DeviceDateMustParseExactly) {
    struct Case {
        const char* text;
        bool stored;
    };
    // A date needs four, two and two digits joined by hyphens, and must exist in the calendar: 29
    // February passes in 2024, a leap year, and fails in 2023.
    const Case cases[] = {{"2023-02-30", false}, {"2023-2-3", false}, {"2023-02-03", true}, {"2024-02-29", true},
                          {"2023-02-29", false}, {"2023/02/03", false}, {" 2023-02-03", false}};
    for (const Case& c : cases) {
        // Clearing the key first means a rejected text reads back as "None" and not as the date
        // accepted by the case before.
        saveFile_->DeleteKey("kOverridenDeviceDate");
        options.SetOverridenDeviceDate(c.text);
        EXPECT_EQ(options.overridenDeviceDate(), c.stored ? c.text : "None") << c.text;
    }
}

TEST_F(DebugOptionsTest, OverrideDeviceDateStoresTodayAndTurningItOffRemovesIt) {
    DebugOptions::Services services;
    // A fixed date makes the stored value predictable whatever day the test runs.
    services.today = [] { return std::string("2026-12-26"); };
    DebugOptions::SetServices(services);
    std::vector<std::string> changed;
    options.propertyChanged.Add([&](const std::string& name) { changed.push_back(name); });
    options.SetOverrideDeviceDate(true);
    EXPECT_EQ(options.overridenDeviceDate(), "2026-12-26");
    options.SetOverrideDeviceDate(false);
    EXPECT_EQ(options.overridenDeviceDate(), "None");
    // Switching on and switching off each announce the date property once.
    EXPECT_EQ(changed, (std::vector<std::string>{"overridenDeviceDate", "overridenDeviceDate"}));
}

TEST_F(DebugOptionsTest, FastGamesSetsTheTimeScaleAndOffRestoresOne) {
    // Starting from 0.5 shows that switching off sets the scale to 1 and does not bring back the
    // earlier value.
    engine::Time::SetTimeScale(0.5f);
    options.SetFastGames(true);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 3.0f);
    options.SetFastGames(false);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(DebugOptionsTest, OptionsByNameFromText) {
    EXPECT_TRUE(options.SetOption("fastGames", "true"));
    EXPECT_TRUE(options.fastGames());
    EXPECT_TRUE(options.SetOption("guaranteedGame", "NailedIt"));
    EXPECT_EQ(options.guaranteedGame, Fizzmoor::Common::GameId::NailedIt);
    EXPECT_TRUE(options.SetOption("gameOfTheDayCountRefreshTime", "60"));
    EXPECT_EQ(options.gameOfTheDayCountRefreshTime(), 60);
    // Number text must parse to its end, so a trailing letter makes the whole value fail.
    EXPECT_FALSE(options.SetOption("gameOfTheDayCountRefreshTime", "60s"));
    EXPECT_FALSE(options.SetOption("guaranteedGame", "NoSuchGame"));
    EXPECT_FALSE(options.SetOption("noSuchOption", "1"));
    EXPECT_TRUE(test.log().Contains("no option named 'noSuchOption'"));
    auto all = options.Options();
    auto saved = std::count_if(all.begin(), all.end(), [](const auto& o) { return o.category == "Saved Options"; });
    // Adding or removing an option in this category means changing this count too.
    EXPECT_EQ(saved, 9);
}

TEST_F(DebugOptionsTest, LocaleDisplaysAndCopyFailures) {
    // This variable stands for the selected locale: the services read and write it, so an
    // unsupported code must leave it alone and "ja" must reach it.
    std::string selected = "en";
    DebugOptions::Services services;
    services.connectedDisplays = [] { return std::vector<std::string>{"HDMI-1", "eDP-1"}; };
    services.selectedLocaleCode = [&] { return selected; };
    services.availableLocaleCodes = [] { return std::vector<std::string>{"en", "ja"}; };
    services.selectLocale = [&](const std::string& code) { selected = code; };
    DebugOptions::SetServices(services);
    options.SetLocale("fr");
    EXPECT_TRUE(test.log().Contains("fr is not supported, not updating the selected locale"));
    options.SetLocale("ja");
    EXPECT_EQ(options.locale(), "ja");
    EXPECT_EQ(options.connectedDisplays(), "Connected to 2\tHDMI-1, eDP-1");
    // With only the four services above set, the copy cannot succeed and must be reported in the
    // log.
    options.CopyAnalyticsUserId();
    EXPECT_TRUE(test.log().Contains("Failed to copy the analytics user id to the clipboard"));
}

}  // namespace
