/*
 * Checks the list of string keys against the app's text tables and then, with small tables written
 * for the test, how a key becomes text. An entry passes its table and key to the installed
 * LocalizationSystem, which looks in the selected language, then in the fallback language, and
 * otherwise returns its missing-entry text. Tests that read text directly call NewSystem and
 * Initialize first, while the label test delays Initialize on purpose. The last test covers table
 * values that have no table.
 */
#include "foundation/localisation/tests/LocalisationFixture.h"

#include "engine/storage/AtomicFile.h"
#include "foundation/localisation/LocalizationTableExtensions.h"
#include "foundation/localisation/LocalizedStringComponent.h"
#include "foundation/localisation/LocalizedStringKey.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <set>

namespace {

// Serves both as the table name in lookups and as the folder name below the tables directory.
constexpr const char* kMain = "TableCollection-Main";

class LocalizedStringKeyTest : public LocalisationFixture {
protected:
    void Write(const std::filesystem::path& tables, const std::string& relative, const std::string& text) {
        // The relative path may include a table folder that does not exist yet, so its parent is
        // created before the file is written.
        std::filesystem::create_directories((tables / relative).parent_path());
        engine::AtomicFile::WriteAll(tables / relative, text);
    }
};

TEST_F(LocalizedStringKeyTest, TheKeyTableHoldsEveryKeyOnceInListOrderBoundToMain) {
    const auto& entries = LocalizedStringKey::AllEntries();
    // The count, the first entry and the last entry are all fixed here, so adding or removing a
    // key means updating the number, and a change at either end means updating those checks too.
    ASSERT_EQ(entries.size(), 252u);
    std::set<std::string> keys;
    for (const auto& entry : entries) {
        EXPECT_EQ(entry.table, LocalizationTableName::Main) << entry.key;
        // insert reports false when the key is already in the set, which is how a duplicate shows
        // up.
        EXPECT_TRUE(keys.insert(entry.key).second) << "duplicate " << entry.key;
    }
    EXPECT_EQ(entries.front(), LocalizedStringKey::APPINFO_DISPLAY_SHORT_NAME);
    EXPECT_EQ(entries.back(), LocalizedStringKey::MINIGAME_SHORT_RULE_DIRTY_DIGGER);
    EXPECT_STREQ(LocalizedStringKey::ID_APPINFO_DISPLAY_SHORT_NAME, "appinfo_display_short_name");
    // Keys are matched letter by letter, so the spelling is part of the key; changing it in the
    // code requires the same change in the tables.
    EXPECT_STREQ(LocalizedStringKey::ID_VIDEO_PERSISTENCE_ALERT_DESCRPITION, "video_persistence_alert_descrpition");
    EXPECT_EQ(LocalizedStringKey::VIEW_SAFETY_INSTRUCTION_COUNTDOWN.key, "view_safety_instruction_countdown");
}

TEST_F(LocalizedStringKeyTest, ATextShownBeforeTheTablesAreReadWaitsForThemInsteadOfShowingAMissingEntry) {
    // The splash screen's labels are made before the localisation system has started.
    engine::LocalizationSystem& system = NewSystem("ja_JP.UTF-8");
    engine::testing::TestEngine engine;
    std::vector<std::string> shown;
    engine.LoadScene([&](engine::Scene& scene) {
        auto& label = scene.CreateGameObject("Tagline").AddComponent<LocalizedStringComponent>();
        // Attached before the string reference is set, so even a text sent during that call would
        // be recorded.
        label.updateString.Add([&](const std::string& text) { shown.push_back(text); });
        label.SetStringReference(LocalizedStringKey::VIEW_SPLASH_TAGLINE);
    });
    engine.RunFrames(2);
    // The message is evaluated only when the check fails, and then shown has a first element.
    EXPECT_TRUE(shown.empty()) << "shown before the tables were read: " << shown.front();
    // No frame runs between this and the next check, so the waiting label has to receive its text
    // during Initialize.
    system.Initialize();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), system.GetLocalizedString(kMain, "view_splash_tagline"));
    EXPECT_EQ(shown.back().find("No translation"), std::string::npos) << shown.back();
    EXPECT_NE(shown.back(), "Move your body, win the party!") << "the device language is Japanese";
}

TEST_F(LocalizedStringKeyTest, EveryKeyHasAnEnglishTextAndResolvesInEveryLanguage) {
    std::ifstream file(AppTables() / kMain / "en.json");
    ASSERT_TRUE(file.is_open());
    nlohmann::json english = nlohmann::json::parse(file);
    // The comparison is one-way: each listed key must be in the English file, while the file may
    // hold more keys, which the next loop checks only for form and content.
    for (const auto& entry : LocalizedStringKey::AllEntries()) {
        ASSERT_TRUE(english.contains(entry.key)) << entry.key;
        EXPECT_FALSE(english[entry.key].get<std::string>().empty()) << entry.key;
    }
    // Keys outside the list are the texts that screens place themselves (TV help, settings, surveys).
    for (const auto& [key, value] : english.items()) {
        EXPECT_TRUE(value.is_string() && !value.get<std::string>().empty()) << key;
        EXPECT_TRUE(std::all_of(key.begin(), key.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; }))
            << "not a lower-case snake_case key: " << key;
    }

    engine::LocalizationSystem& localization = NewSystem("en_US.UTF-8");
    localization.Initialize();
    engine::testing::LogCapture log;
    for (const char* code : {"en", "zh-Hans", "zh-Hant", "ja"}) {
        localization.SetSelectedLocale(engine::Locale::CreateLocale(code));
        for (const auto& entry : LocalizedStringKey::AllEntries()) {
            // An English text reached through the fallback counts as resolved, so this does not
            // prove that a key is translated, only that no language shows the missing-entry text.
            EXPECT_NE(entry.GetLocalizedString(), engine::LocalizationSystem::MissingEntryText(kMain, entry.key))
                << code << " " << entry.key;
        }
    }
    EXPECT_EQ(log.Count(engine::LogLevel::Error, ""), 0) << "every table of the app reads";
}

TEST_F(LocalizedStringKeyTest, ArgumentsFillPositionalAndNamedPlaceholders) {
    std::filesystem::path tables = folder_ / "tables";
    // English is the only fallback, so a key absent from the Japanese table is looked up there
    // next.
    Write(tables, "settings.json", R"({"availableLocales": ["en", "ja"], "fallbackLocales": ["en"]})");
    Write(tables, std::string(kMain) + "/en.json",
          R"({"view_safety_instruction_countdown": "Starting in {0:F1}", "tile_duration": "{0} min",
              "tile_popup_quickmatch_description": "First to {wins} wins, {players} players",
              "button_ok": "OK"})");
    Write(tables, std::string(kMain) + "/ja.json", R"({"tile_duration": "{0}分"})");
    engine::LocalizationSystem& localization = NewSystem("en_US.UTF-8", tables);
    localization.Initialize();

    // F1 asks for one decimal place, so 2.4f is written as "2.4"; the plain {0} below writes 12 as
    // it is.
    EXPECT_EQ(LocalizedStringKey::VIEW_SAFETY_INSTRUCTION_COUNTDOWN.GetLocalizedString(2.4f), "Starting in 2.4");
    EXPECT_EQ(LocalizedStringKey::TILE_DURATION.GetLocalizedString(12), "12 min");
    // Named values may differ in type: the integer 3 and the string "two" fill {wins} and
    // {players} in one text.
    engine::FormatArgument::Named named{{"wins", int64_t{3}}, {"players", std::string("two")}};
    EXPECT_EQ(LocalizedStringKey::TILE_POPUP_QUICKMATCH_DESCRIPTION.GetLocalizedString(named),
              "First to 3 wins, two players");

    localization.SetSelectedLocale(engine::Locale::CreateLocale("ja"));
    EXPECT_EQ(LocalizedStringKey::TILE_DURATION.GetLocalizedString(5), "5分");
    EXPECT_EQ(LocalizedStringKey::BUTTON_OK.GetLocalizedString(), "OK") << "missing in Japanese: English";
    EXPECT_EQ(LocalizedStringKey::TILE_DURATION.GetLocalizedString(), "{0}分")
        << "a missing argument leaves the placeholder as written";
    EXPECT_EQ(LocalizedStringKey::BUTTON_STAY.GetLocalizedString(),
              engine::LocalizationSystem::MissingEntryText(kMain, "button_stay"))
        << "a key missing everywhere gives the system's answer unchanged";

    // The Japanese table has already been used above, so the asynchronous form has nothing to wait
    // for and is complete on return.
    engine::Task<std::string> later = LocalizedStringKey::TILE_DURATION.GetLocalizedStringAsync(7);
    ASSERT_TRUE(later.IsCompleted());
    EXPECT_EQ(later.Result(), "7分");
}

TEST_F(LocalizedStringKeyTest, AnUnreadableOrMissingTableLogsAndFallsBackToEnglish) {
    std::filesystem::path tables = folder_ / "tables";
    Write(tables, "settings.json", R"({"availableLocales": ["en", "zh-Hans", "ja"], "fallbackLocales": ["en"]})");
    Write(tables, std::string(kMain) + "/en.json", R"({"button_ok": "OK"})");
    // The JSON stops after the colon, so it cannot be parsed. Simplified Chinese is declared
    // available but gets no file at all, which makes the two failures distinct.
    Write(tables, std::string(kMain) + "/ja.json", R"({"button_ok": )");
    engine::LocalizationSystem& localization = NewSystem("ja_JP.UTF-8", tables);
    // Starts before Initialize so that an error logged while the tables are first read is caught
    // too.
    engine::testing::LogCapture log;
    localization.Initialize();

    EXPECT_EQ(LocalizedStringKey::BUTTON_OK.GetLocalizedString(), "OK");
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "ja.json"), 1);
    localization.SetSelectedLocale(engine::Locale::CreateLocale("zh-Hans"));
    EXPECT_EQ(LocalizedStringKey::BUTTON_OK.GetLocalizedString(), "OK") << "no Chinese table at all";
}

TEST(LocalizationTableExtensionsTest, MainIsTheOnlyTable) {
    EXPECT_EQ(LocalizationTableExtensions::GetTableReference(LocalizationTableName::Main), "TableCollection-Main");
    try {
        // The cast creates an enum value without a table. FAIL on the next line is reached only if
        // the call returns instead of throwing.
        LocalizationTableExtensions::GetTableReference(static_cast<LocalizationTableName>(1));
        FAIL() << "no error for an unknown table";
    } catch (const TableNameOutOfRangeException& error) {
        EXPECT_EQ(error.paramName(), "tableName");
        EXPECT_STREQ(error.what(), "Unexpected LocalizationTableName");
    }
    // Building an entry with such a value succeeds; the error appears only when its text is
    // requested.
    LocalizedStringKey::LocalizationStringEntry bad{static_cast<LocalizationTableName>(2), "button_ok"};
    EXPECT_THROW(bad.GetLocalizedString(), TableNameOutOfRangeException);
}

}  // namespace
