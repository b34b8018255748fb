/*
 * Runs LocalizationSystem against real files in a temporary folder. SetUp writes a settings file
 * and two tables before each test, and tests of bad data overwrite some of them before they
 * initialise their own system. FixedSelector scripts the start-up answers, while LogCapture
 * collects log lines so that their count shows what is reported once and what is repeated.
 * Handlers and callbacks record into local variables, which are compared after the calls return.
 */
#include "engine/localization/LocalizationSystem.h"

#include "engine/base/FailureReport.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/tests/LogCapture.h"
#include "engine/storage/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace engine {
namespace {

using testing_support::LogCapture;
using testing_support::TempFolder;

// Serves both as the collection name in lookups and as the subfolder the tables are written to.
constexpr const char* kMain = "TableCollection-Main";

// A selector with a scripted outcome: a fixed code, no answer, or an exception. It records how
// often it was asked and which locales it was offered.
class FixedSelector : public IStartupLocaleSelector {
public:
    explicit FixedSelector(std::optional<std::string> code, bool throws = false) : code_(std::move(code)), throws_(throws) {}
    std::optional<Locale> GetStartupLocale(const std::vector<Locale>& availableLocales) override {
        ++calls;
        seen = availableLocales;
        // Thrown before the code is looked at, so a throwing selector never gives its answer; the
        // call has been counted by then.
        if (throws_) throw std::runtime_error("selector failed");
        if (!code_) return std::nullopt;
        return Locale::CreateLocale(*code_);
    }
    int calls = 0;
    std::vector<Locale> seen;

private:
    std::optional<std::string> code_;
    bool throws_;
};

class LocalizationSystemTest : public ::testing::Test {
protected:
    // Four locales are listed but only en and ja get a table, and ja lacks two of the English
    // keys. That covers both kinds of fallback: a missing entry and a missing table.
    void SetUp() override {
        Write("settings.json", R"({"availableLocales": ["en", "zh-Hans", "zh-Hant", "ja"], "fallbackLocales": ["en"]})");
        Write(std::string(kMain) + "/en.json",
              R"({"button_ok": "OK", "tile_duration": "{0} min", "tv_help_cable": "Plug the cable into {device}.",
                  "only_english": "English only"})");
        Write(std::string(kMain) + "/ja.json", R"({"button_ok": "はい", "tile_duration": "{0}分"})");
    }
    // The parent folder is created first because the collection's subfolder does not exist yet.
    // Tests rely on a second write to the same path replacing the text from SetUp.
    void Write(const std::string& relative, const std::string& text) {
        std::filesystem::create_directories((folder / relative).parent_path());
        AtomicFile::WriteAll(folder / relative, text);
    }
    std::vector<std::string> Codes(const std::vector<Locale>& locales) {
        std::vector<std::string> codes;
        for (const auto& locale : locales) codes.push_back(locale.Code());
        return codes;
    }

    TempFolder folder;
};

// One selector has no answer, one throws, the third answers "ja" and the fourth must not be asked.
// The exception has to be reported once without stopping the search.
TEST_F(LocalizationSystemTest, StartUpSelectorsAreAskedInOrderAndTheFirstAnswerWins) {
    LocalizationSystem settings(folder.path());
    auto undecided = std::make_shared<FixedSelector>(std::nullopt);
    auto failing = std::make_shared<FixedSelector>("zh-Hant", true);
    auto japanese = std::make_shared<FixedSelector>("ja");
    auto never = std::make_shared<FixedSelector>("en");
    // The system shares ownership of the selectors, so the test can still read their counters
    // after Initialize.
    for (const auto& selector : {undecided, failing, japanese, never}) settings.AddStartupSelector(selector);
    int reports = 0;
    auto previous = FailureReport::SetObserver([&](std::string_view, std::exception_ptr) { ++reports; });
    std::vector<std::string> changes;
    // Added before Initialize, so that the start-up selection itself is recorded.
    settings.AddSelectedLocaleChanged([&](const Locale& locale) { changes.push_back(locale.Code()); });
    bool completed = false;
    // Stays false if the callback runs before the locale is selected, so it checks the order as
    // well as the call.
    settings.OnInitialized([&] { completed = settings.SelectedLocale().Code() == "ja"; });

    settings.Initialize();
    // The repeated call must do nothing; a second selection would add another "ja" to `changes`.
    settings.Initialize();
    // The observer refers to the local `reports`, so it has to be taken out before this test's
    // variables go away.
    FailureReport::SetObserver(previous);

    EXPECT_TRUE(settings.IsInitialized());
    EXPECT_TRUE(completed);
    EXPECT_EQ(settings.SelectedLocale().Code(), "ja");
    EXPECT_EQ(changes, std::vector<std::string>{"ja"}) << "initialisation selects once";
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(never->calls, 0);
    // Seeing the file's four codes in order shows that settings.json is read before the selectors
    // are asked.
    EXPECT_EQ(Codes(undecided->seen), (std::vector<std::string>{"en", "zh-Hans", "zh-Hant", "ja"}));
    EXPECT_EQ(settings.GetLocale("zh-Hans")->DisplayName(), "Chinese (Simplified)");
    EXPECT_EQ(settings.GetLocale("fr"), std::nullopt);
}

// A selector that returns none must not block the default, which is "en" as the first code in
// settings.json.
TEST_F(LocalizationSystemTest, WithoutAnAnswerTheFirstAvailableLocaleIsSelected) {
    LocalizationSystem settings(folder.path());
    settings.AddStartupSelector(std::make_shared<FixedSelector>(std::nullopt));
    settings.Initialize();
    EXPECT_EQ(settings.SelectedLocale().Code(), "en");
    EXPECT_EQ(settings.FallbackLocales(), std::vector<std::string>{"en"});
}

TEST_F(LocalizationSystemTest, TheChangeEventFiresOnEveryAssignmentAlsoWithTheSameCode) {
    LocalizationSystem settings(folder.path());
    settings.Initialize();
    std::vector<std::string> first;
    std::vector<std::string> second;
    // Both handlers are added after Initialize, so the start-up selection is in neither list.
    int firstId = settings.AddSelectedLocaleChanged([&](const Locale& locale) {
        first.push_back(locale.Code());
        // An assignment from inside a handler is delivered after the current one, to everyone.
        if (locale.Code() == "ja") settings.SetSelectedLocale(Locale::CreateLocale("zh-Hant"));
    });
    settings.AddSelectedLocaleChanged([&](const Locale& locale) { second.push_back(locale.Code()); });

    // "en" is already selected here, so both of these assignments repeat the current code and each
    // must still raise the event.
    settings.SetSelectedLocale(Locale::CreateLocale("en"));
    settings.SetSelectedLocale(Locale::CreateLocale("en"));
    settings.SetSelectedLocale(Locale::CreateLocale("ja"));
    settings.RemoveSelectedLocaleChanged(firstId);
    settings.SetSelectedLocale(Locale::CreateLocale("en"));

    EXPECT_EQ(first, (std::vector<std::string>{"en", "en", "ja", "zh-Hant"}));
    // The first handler assigns zh-Hant before the second has been given "ja". Delivering it at
    // once would put zh-Hant ahead of "ja" in this list; queueing keeps the same order for both
    // handlers. The last "en" comes after the first handler's removal.
    EXPECT_EQ(second, (std::vector<std::string>{"en", "en", "ja", "zh-Hant", "en"}));
    EXPECT_EQ(settings.SelectedLocale().Code(), "en");
}

TEST_F(LocalizationSystemTest, LooksUpInTheSelectedLocaleThenTheFallbackChain) {
    LocalizationSystem settings(folder.path());
    settings.Initialize();
    settings.SetSelectedLocale(Locale::CreateLocale("ja"));
    // Created after initialisation, so that only lines logged by the lookups below are counted.
    LogCapture log;

    EXPECT_EQ(settings.GetLocalizedString(kMain, "button_ok"), "はい");
    EXPECT_EQ(settings.GetLocalizedString(kMain, "tile_duration", {3}), "3分");
    EXPECT_EQ(settings.GetLocalizedString(kMain, "only_english"), "English only") << "falls back to en";
    EXPECT_EQ(settings.GetLocalizedString(kMain, "tv_help_cable", {FormatArgument::Named{{"device", std::string("the TV")}}}),
              "Plug the cable into the TV.");

    // zh-Hans has no table at all: everything comes from the fallback.
    settings.SetSelectedLocale(Locale::CreateLocale("zh-Hans"));
    EXPECT_EQ(settings.GetLocalizedString(kMain, "button_ok"), "OK");

    // The same key is looked up twice, once against the helper and once against the literal text,
    // and the log may hold only one line for both.
    EXPECT_EQ(settings.GetLocalizedString(kMain, "no_such_key"), LocalizationSystem::MissingEntryText(kMain, "no_such_key"));
    EXPECT_EQ(settings.GetLocalizedString(kMain, "no_such_key"), "No translation found for 'no_such_key' in TableCollection-Main");
    EXPECT_EQ(log.Matching("no_such_key").size(), 1u) << "a missing key is logged once";

    // A text whose placeholder has no argument keeps it and says so.
    EXPECT_EQ(settings.GetLocalizedString(kMain, "tile_duration"), "{0} min");
    // zh-Hans is still selected, so the unfilled text is the English one. The pattern includes the
    // level, which pins this down as a warning.
    EXPECT_EQ(log.Matching("warning:Localization: 'tile_duration'").size(), 1u) << ::testing::PrintToString(log.Lines());
}

// Covers two ways a table fails to load: ja.json breaks off in the middle of the object, while
// zh-Hant.json is valid JSON with a number where a text is required. Both must end at the English
// entry.
TEST_F(LocalizationSystemTest, BadDataIsLoggedAndFallsBackWithoutThrowing) {
    Write(std::string(kMain) + "/ja.json", R"({"button_ok": "はい", "broken": )");
    Write(std::string(kMain) + "/zh-Hant.json", R"({"button_ok": 5})");
    LocalizationSystem settings(folder.path());
    settings.Initialize();
    LogCapture log;
    for (const char* code : {"ja", "zh-Hant"}) {
        SCOPED_TRACE(code);
        settings.SetSelectedLocale(Locale::CreateLocale(code));
        EXPECT_EQ(settings.GetLocalizedString(kMain, "button_ok"), "OK");
        // The second lookup checks that a failed load is remembered: two bad files give 2 error
        // lines, where reading again each time would give 4.
        EXPECT_EQ(settings.GetLocalizedString(kMain, "button_ok"), "OK");
    }
    EXPECT_EQ(log.Matching("error:Localization: string table").size(), 2u) << ::testing::PrintToString(log.Lines());

    // Names that would leave the tables folder are refused.
    EXPECT_EQ(settings.GetLocalizedString("../TableCollection-Main", "button_ok"),
              LocalizationSystem::MissingEntryText("../TableCollection-Main", "button_ok"));
    // zh-Hant is still selected, so the chain is zh-Hant and then en, and the name is refused once
    // for each.
    EXPECT_EQ(log.Matching("refused table name").size(), 2u) << "once per locale of the chain";
}

// The file parses as JSON, but its only code is not accepted as a locale. The list set in code
// must survive with one log line, and its first entry is selected as there are no selectors.
TEST_F(LocalizationSystemTest, ADamagedSettingsFileKeepsTheLocalesSetInCode) {
    Write("settings.json", "{\"availableLocales\": [\"../en\"]}");
    LocalizationSystem settings(folder.path());
    settings.SetAvailableLocales({Locale::CreateLocale("zh-Hant"), Locale::CreateLocale("en")});
    LogCapture log;
    settings.Initialize();
    EXPECT_EQ(log.Matching("settings").size(), 1u) << ::testing::PrintToString(log.Lines());
    EXPECT_EQ(settings.SelectedLocale().Code(), "zh-Hant");
}

// Nothing here runs an event loop, so both tasks have to complete on this thread before the calls
// return.
TEST_F(LocalizationSystemTest, AwaitedInitialisationAndLookupComplete) {
    LocalizationSystem settings(folder.path());
    settings.AddStartupSelector(std::make_shared<FixedSelector>("ja"));
    Task<std::string> early = settings.GetLocalizedStringAsync(kMain, "tile_duration", {5});
    // The awaited lookup starts initialisation itself; a second awaiter shares the completed state.
    Task<void> initialized = settings.InitializeAsync();
    ASSERT_TRUE(early.IsCompleted());
    ASSERT_TRUE(initialized.IsCompleted());
    // The Japanese text shows that the lookup ran after the selector's choice; the English
    // fallback would give "5 min".
    EXPECT_EQ(early.Result(), "5分");
    EXPECT_TRUE(settings.IsInitialized());
}

}  // namespace
}  // namespace engine
