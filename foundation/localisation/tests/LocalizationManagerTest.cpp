/*
 * Runs a LocalizationManager inside a TestEngine and checks how the saved choice, the build, the
 * device and outside selections decide the language, and when fonts let it take effect. A typical
 * test prepares the system and the scripted loader, starts the manager until it is initialised,
 * then triggers a change and compares three places: the published settings, the system's selected
 * locale and the save file. Held loads freeze a change halfway so that the state in between can be
 * examined. Another test replaces the scripted loader with the app's real content.
 */
#include "foundation/localisation/tests/LocalisationFixture.h"

#include "engine/storage/tests/TempFolder.h"
#include "foundation/localisation/AvailableLocalExtensions.h"
#include "foundation/localisation/ContentFontBundleLoader.h"
#include "foundation/localisation/LocalizedStringKey.h"

namespace {

using engine::testing::TestEngine;
using Answer = ScriptedFontBundleLoader::Answer;
using FontType = LocalizationFontBundle::LocalizationFontType;

class LocalizationManagerTest : public LocalisationFixture {
protected:
    // Reads what the manager has published, which can lag behind both the system's selection and
    // the saved choice while fonts load.
    std::string AppliedCode(const LocalizationManager& manager) {
        const auto& settings = manager.currentSettings.Value();
        return settings ? settings->LocalizationEntry->locale.Code() : "(none)";
    }
    std::string SavedCode() { return saveFile->Load<std::string>(LocalizationManager::kLocaleIdentifierCode, "(none)"); }

    // Starts a manager and runs frames until it is initialised.
    LocalizationManager& Start(TestEngine& test) {
        LocalizationManager& manager = AddManager(test);
        // EXPECT is used because ASSERT cannot return from a function with a result. A manager
        // that does not start is therefore recorded as a failure but still handed back.
        EXPECT_TRUE(test.RunUntil([&] { return manager.initialized.Value(); }, 10));
        return manager;
    }
};

struct StartupCase {
    const char* name;
    // Empty means that nothing was ever saved, which is a different case from a saved code that is
    // no longer supported.
    std::optional<std::string> saved;
    std::string deviceLanguage;
    bool chinaBuild;
    std::string expected;
};

TEST_F(LocalizationManagerTest, StartUpLanguageFollowsTheSavedChoiceTheBuildAndTheDevice) {
    // The order is saved choice, then build, then device. An unsupported saved code does not fall
    // through to the device: "ko" on a Japanese device gives "en", not "ja", and in a China build
    // it gives "zh-Hans".
    const StartupCase cases[] = {
        {"English device, nothing saved", std::nullopt, "en_US.UTF-8", false, "en"},
        {"Japanese device, nothing saved", std::nullopt, "ja_JP.UTF-8", false, "ja"},
        {"Taiwanese device, nothing saved", std::nullopt, "zh_TW.UTF-8", false, "zh-Hant"},
        {"unsupported device language falls to English", std::nullopt, "ko_KR.UTF-8", false, "en"},
        {"China build ignores the device", std::nullopt, "ja_JP.UTF-8", true, "zh-Hans"},
        {"saved choice wins over the device", "zh-Hant", "ja_JP.UTF-8", false, "zh-Hant"},
        {"saved choice wins in a China build", "ja", "en_US.UTF-8", true, "ja"},
        {"stale saved code gives the default", "ko", "ja_JP.UTF-8", false, "en"},
        {"stale saved code in a China build", "ko", "en_US.UTF-8", true, "zh-Hans"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // The rows share one fixture, so the previous row's saved choice and reports have to be
        // cleared.
        saveFile->DeleteFile();
        if (row.saved) saveFile->Save(LocalizationManager::kLocaleIdentifierCode, *row.saved);
        LocalizationManager::OverrideIsChinaBuild(row.chinaBuild);
        reported.clear();
        NewSystem(row.deviceLanguage);
        // Declared inside the loop so that the engine and its manager are gone before the next
        // row's NewSystem destroys the system they use.
        TestEngine test;
        LocalizationManager& manager = Start(test);

        EXPECT_EQ(AppliedCode(manager), row.expected);
        EXPECT_EQ(system->SelectedLocale().Code(), row.expected);
        // Start-up must report the language exactly once; the ASSERT also protects the access to
        // reported[0] below.
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_EQ(AvailableLocalExtensions::ToLocaleCode(reported[0]), row.expected);
        EXPECT_EQ(test.log().Count(engine::LogLevel::Warning, "Localization Settings Initialized"), 1);
        EXPECT_EQ(SavedCode(), row.saved.value_or("(none)")) << "start-up never writes the choice";
        EXPECT_EQ(manager.loadedLocalizationEntryDict.count(row.expected), 1u);
        EXPECT_EQ(test.unobservedFailures(), 0);
    }
}

TEST_F(LocalizationManagerTest, ChangeLocaleIsSavedAppliedAfterItsFontsAndWinsAtTheNextStart) {
    NewSystem("en_US.UTF-8");
    // Holding the Japanese bundle keeps the change open long enough to look at the state in the
    // middle.
    loader->answers["LocalizationFontBundle-ja"] = Answer::Held;
    {
        TestEngine test;
        LocalizationManager& manager = Start(test);
        std::vector<std::string> published;
        // Subscribing delivers the current value at once, which is where the leading "en" in the
        // published list comes from.
        auto subscription = manager.currentSettings.Subscribe([&](const LocalizationManager::TextSettingsPtr& settings) {
            published.push_back(settings ? settings->LocalizationEntry->locale.Code() : "(none)");
        });
        // Drops the start-up report, so the list stays empty unless ChangeLocale itself reports.
        reported.clear();

        engine::Task<void> change = manager.ChangeLocale(AvailableLocale::Japanese);
        test.RunFrames(5);
        EXPECT_FALSE(change.IsCompleted()) << "the change waits for the Japanese fonts";
        EXPECT_TRUE(manager.awaitingUpdateLocale);
        EXPECT_EQ(AppliedCode(manager), "en");
        // The choice is written before the fonts arrive: the save file already says "ja" while the
        // applied language is still "en".
        EXPECT_EQ(SavedCode(), "ja");
        EXPECT_TRUE(test.log().Contains("Updating locale to Japanese code: ja"));

        // The waiting code resumes inside this call, so the new language is checked without
        // running a frame. The change task and its flag are only checked after one more frame.
        loader->Release("LocalizationFontBundle-ja");
        EXPECT_EQ(AppliedCode(manager), "ja") << "applied as soon as the bundle arrives";
        test.RunFrames(1);
        EXPECT_TRUE(change.IsCompleted());
        EXPECT_FALSE(manager.awaitingUpdateLocale);
        EXPECT_EQ(published, (std::vector<std::string>{"en", "ja"}));
        EXPECT_TRUE(reported.empty()) << "the picker reports its own change";
        EXPECT_EQ(LocalizedStringKey::BUTTON_OK.GetLocalizedString(), "OK") << "Japanese falls back to English";
    }
    // The device is English again, so "ja" after the restart can only come from the save file. The
    // loader still answers Held for Japanese, but its source was fulfilled above, so this start
    // does not block.
    NewSystem("en_US.UTF-8");
    TestEngine restarted;
    LocalizationManager& manager = Start(restarted);
    EXPECT_EQ(AppliedCode(manager), "ja");
}

TEST_F(LocalizationManagerTest, ASelectionFromElsewhereIsAppliedAndReportedButNotSaved) {
    NewSystem("en_US.UTF-8");
    TestEngine test;
    LocalizationManager& manager = Start(test);
    reported.clear();

    // The scripted loader answers this language immediately, so the selection is applied and
    // reported before the call returns, with no frame in between.
    system->SetSelectedLocale(engine::Locale::CreateLocale("zh-Hant"));
    EXPECT_EQ(AppliedCode(manager), "zh-Hant");
    EXPECT_EQ(reported, (std::vector<AvailableLocale>{AvailableLocale::ChineseTraditional}));
    EXPECT_EQ(SavedCode(), "(none)");

    system->SetSelectedLocale(engine::Locale::CreateLocale("fr"));
    EXPECT_EQ(AppliedCode(manager), "en") << "an unsupported language maps to English";
    EXPECT_EQ(reported.back(), AvailableLocale::English);
}

TEST_F(LocalizationManagerTest, FontsAskedForWhileTheBundleLoadsShareOneLoad) {
    NewSystem("en_US.UTF-8");
    // English stays immediate, so start-up finishes while the Chinese bundle is held for the
    // requests below.
    loader->answers["LocalizationFontBundle-zh-Hans"] = Answer::Held;
    TestEngine test;
    LocalizationManager& manager = Start(test);
    // Relies on the order of the default list, where index 1 is Simplified Chinese.
    std::shared_ptr<LocalizationEntry> chinese = manager.availableLocalizations[1];

    // Both requests are made before the bundle exists. The second has to join the load begun by
    // the first, which the load count of 1 confirms later.
    engine::Task<TextFontAssetPtr> title = chinese->GetFontAsset(FontType::Title, false);
    engine::Task<TextFontAssetPtr> heading = chinese->GetFontAsset(FontType::Heading, true);
    EXPECT_FALSE(title.IsCompleted());
    loader->Release("LocalizationFontBundle-zh-Hans");

    ASSERT_TRUE(title.IsCompleted() && heading.IsCompleted());
    EXPECT_EQ(title.Result()->name(), "zh-Hans-Title");
    EXPECT_EQ(heading.Result()->name(), "zh-Hans-World") << "no world-space Heading: the world-space fallback";
    EXPECT_EQ(loader->loads["LocalizationFontBundle-zh-Hans"], 1);
    EXPECT_NE(chinese->loadedFontBundle, nullptr);
}

TEST_F(LocalizationManagerTest, ChangeToALanguageWithoutEntryCompletesAndKeepsTheLanguage) {
    NewSystem("en_US.UTF-8");
    // Gives the failed change an earlier choice to restore; without it there would be no saved
    // value to compare with at the end.
    saveFile->Save(LocalizationManager::kLocaleIdentifierCode, std::string("en"));
    TestEngine test;
    auto all = LocalizationManager::DefaultLocalizations(loader);
    // Keeps entries 0 and 3 of the default list, which leaves out entry 1, the Simplified Chinese
    // one requested below.
    LocalizationManager& manager = AddManager(test, {all[0], all[3]});
    ASSERT_TRUE(test.RunUntil([&] { return manager.initialized.Value(); }, 10));

    engine::Task<void> change = manager.ChangeLocale(AvailableLocale::ChineseSimplified);
    ASSERT_TRUE(test.RunUntil([&] { return change.IsCompleted(); }, 10));

    EXPECT_EQ(test.log().Count(engine::LogLevel::Error,
                               "Fatal Error on Init. No font bundle found for locale Chinese (Simplified) (zh-Hans)"),
              1);
    // After the failure the applied language, the system's selection and the saved code must agree
    // again, or the next start would differ from what is on screen.
    EXPECT_EQ(AppliedCode(manager), "en");
    EXPECT_EQ(system->SelectedLocale().Code(), "en");
    EXPECT_EQ(SavedCode(), "en") << "the saved choice is put back";
    EXPECT_FALSE(manager.awaitingUpdateLocale);
}

TEST_F(LocalizationManagerTest, FailedFontBundleLogsAndKeepsTheLanguageOrStartsOnTheBuiltInFont) {
    NewSystem("ja_JP.UTF-8");
    // The same failure is tried on two paths: Japanese at start-up, where no earlier language
    // exists to keep, and Traditional Chinese in a later change, where one does.
    loader->answers["LocalizationFontBundle-ja"] = Answer::Fail;
    loader->answers["LocalizationFontBundle-zh-Hant"] = Answer::Fail;
    TestEngine test;
    LocalizationManager& manager = Start(test);

    ASSERT_TRUE(manager.initialized.Value()) << "the loading screen must not wait for ever";
    ASSERT_NE(manager.currentSettings.Value(), nullptr);
    EXPECT_EQ(AppliedCode(manager), "ja");
    // Only the fonts are replaced: the language stays Japanese, and its entry holds a built-in
    // bundle instead of the one that failed.
    EXPECT_EQ(manager.currentSettings.Value()->LocalizationEntry->loadedFontBundle->GetFontAsset(FontType::Content, false)->name(),
              "DejaVuSans");
    EXPECT_TRUE(test.log().Contains("falling back to the built-in Latin font"));

    // Moves to a language whose fonts load, so that keeping "en" after the failed change can be
    // told apart from the start-up language.
    system->SetSelectedLocale(engine::Locale::CreateLocale("en"));
    ASSERT_EQ(AppliedCode(manager), "en");
    engine::Task<void> change = manager.ChangeLocale(AvailableLocale::ChineseTraditional);
    ASSERT_TRUE(test.RunUntil([&] { return change.IsCompleted(); }, 10));
    // The failure ends up in the log and not in the task, so callers of ChangeLocale see an
    // ordinary completion.
    EXPECT_FALSE(change.IsFaulted());
    EXPECT_EQ(AppliedCode(manager), "en");
    EXPECT_EQ(system->SelectedLocale().Code(), "en");
    EXPECT_TRUE(test.log().Contains("no content for LocalizationFontBundle-zh-Hant"));
    EXPECT_EQ(test.unobservedFailures(), 0);
}

TEST_F(LocalizationManagerTest, AnalyticsFailureIsLoggedAndTheLanguageStillApplies) {
    NewSystem("en_US.UTF-8");
    // Takes the place of the fixture's recorder, so nothing is collected in reported during this
    // test.
    LocalizationManager::SetUserSelectedLocaleReporter([](AvailableLocale) { throw std::runtime_error("offline"); });
    TestEngine test;
    LocalizationManager& manager = Start(test);
    EXPECT_EQ(AppliedCode(manager), "en");
    EXPECT_TRUE(test.log().Contains("[Analytics] Tracking selected locale failed with exception offline"));
}

TEST_F(LocalizationManagerTest, FontCustomizationIsLookedUpByFontAssetName) {
    NewSystem("en_US.UTF-8");
    TestEngine test;
    LocalizationManager* manager = nullptr;
    // A separate object from the Title font that the loader builds, sharing only the name
    // "en-Title". The lookup below succeeds only if it compares names and not pointers.
    auto font = std::make_shared<TextFontAsset>("en-Title", "/usr/share/fonts/en-Title.ttf");
    // Builds the manager by hand because AddManager has no way to set customizationData in the
    // same scene callback.
    test.LoadScene([&](engine::Scene& scene) {
        manager = &scene.CreateGameObject("LocalizationManager").AddComponent<LocalizationManager>();
        manager->availableLocalizations = LocalizationManager::DefaultLocalizations(loader);
        manager->customizationData = {{font, {1.5f, 2.0f, 3.0f, 4.0f}}};
    });
    ASSERT_TRUE(test.RunUntil([&] { return manager->initialized.Value(); }, 10));

    auto getter = manager->currentSettings.Value()->FontCustomizationDataGetter;
    ASSERT_TRUE(getter("en-Title").has_value());
    EXPECT_EQ(getter("en-Title")->fontSettings, (FontCustomizationConfig::FontCustomizationData{1.5f, 2.0f, 3.0f, 4.0f}));
    // The bundle does contain this font, but it has no customisation entry, so both ways of asking
    // must answer with nothing.
    EXPECT_FALSE(getter("en-Fallback").has_value());
    EXPECT_FALSE(manager->GetFontCustomizationConfigImpl("en-Fallback").has_value());
}

TEST_F(LocalizationManagerTest, AManagerGoneMidChangeLeavesNothingBehind) {
    NewSystem("en_US.UTF-8");
    loader->answers["LocalizationFontBundle-ja"] = Answer::Held;
    {
        TestEngine test;
        // This manager is registered first, and loading the next scene removes it; otherwise the
        // second could not become the instance.
        Start(test);
        LocalizationManager* second = nullptr;
        test.LoadScene([&](engine::Scene& scene) {
            // The first one's scene is replaced: it is gone, so this one registers.
            second = &scene.CreateGameObject("LocalizationManager").AddComponent<LocalizationManager>();
            second->availableLocalizations = LocalizationManager::DefaultLocalizations(loader);
        });
        EXPECT_EQ(LocalizationManager::Instance(), second);
        engine::Task<void> change = second->ChangeLocale(AvailableLocale::Japanese);
        // Gives the change time to reach the loader. Release further down uses at() on the held
        // map and would throw if the load had not begun.
        test.RunFrames(2);
    }
    // Engine and managers are gone; the held load finishing and a later selection touch nothing.
    EXPECT_EQ(LocalizationManager::Instance(), nullptr);
    // The loader and the system belong to the fixture and outlive the engine. A destroyed manager
    // that was still waiting on the load or listening for selections would be reached by these two
    // calls.
    loader->Release("LocalizationFontBundle-ja");
    system->SetSelectedLocale(engine::Locale::CreateLocale("zh-Hans"));
    EXPECT_EQ(LocalizationManager::Instance(), nullptr);
}


TEST_F(LocalizationManagerTest, TheAppContentGivesEachLanguageItsDebianFonts) {
    NewSystem("en_US.UTF-8");
    // Declared before the content system so that the cache folder outlives it.
    engine::testing_support::TempFolder cache;
    const char* source = std::getenv("JH_SOURCE_DIR");
    std::filesystem::path catalogFile = std::filesystem::path(source ? source : ".") / "assets" / "content" / "catalog.json";
    engine::ContentSystem content(engine::ContentCatalog::LoadFromFile(catalogFile), cache.path());
    // Fetched ahead, so the loads below only wait for the main thread's dispatch.
    for (const auto& key : content.Catalog().Keys()) content.DownloadDependencies(key).WaitForCompletion();
    content.Update();
    auto contentLoader = std::make_shared<ContentFontBundleLoader>(content);

    TestEngine test;
    // Until now Update was called by hand. From here the content system's work is posted to the
    // engine's scheduler, so loads progress with the frames that RunUntil runs.
    content.SetDispatchTarget([&test](auto work) { test.engine().scheduler().Post(std::move(work)); });
    LocalizationManager& manager = AddManager(test, LocalizationManager::DefaultLocalizations(contentLoader));
    ASSERT_TRUE(test.RunUntil([&] { return manager.initialized.Value(); }, 10));
    EXPECT_EQ(manager.currentSettings.Value()->LocalizationEntry->loadedFontBundle->GetFontAsset(FontType::Title, false)->name(),
              "DejaVuSans-Bold");

    engine::Task<void> change = manager.ChangeLocale(AvailableLocale::Japanese);
    ASSERT_TRUE(test.RunUntil([&] { return change.IsCompleted(); }, 10));
    auto bundle = manager.currentSettings.Value()->LocalizationEntry->loadedFontBundle;
    EXPECT_EQ(bundle->GetFontAsset(FontType::Content, true)->name(), "NotoSansCJKjp-Regular");
    EXPECT_EQ(test.log().Count(engine::LogLevel::Error, ""), 0);
}

TEST_F(LocalizationManagerTest, ASelectionWhileTheFirstLanguageLoadsIsAppliedAfterIt) {
    NewSystem("en_US.UTF-8");
    // Holding the first language keeps the manager uninitialised while another selection arrives.
    loader->answers["LocalizationFontBundle-en"] = Answer::Held;
    TestEngine test;
    LocalizationManager& manager = AddManager(test);
    // Lets start-up ask for the English bundle, so that the selection really falls in the middle
    // of the load and Release finds a held entry.
    test.RunFrames(2);
    ASSERT_FALSE(manager.initialized.Value());
    system->SetSelectedLocale(engine::Locale::CreateLocale("ja"));

    loader->Release("LocalizationFontBundle-en");
    ASSERT_TRUE(test.RunUntil([&] { return manager.initialized.Value(); }, 10));
    // Initialisation was waiting for English, yet by the time it is seen as finished the later
    // selection must be in force and not lost.
    EXPECT_EQ(AppliedCode(manager), "ja");
    EXPECT_EQ(system->SelectedLocale().Code(), "ja");
}

}  // namespace
