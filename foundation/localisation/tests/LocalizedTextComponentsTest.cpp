/*
 * Runs the localisation components in a headless engine and checks which font, spacing and text
 * reach a text element as the selected locale changes. FakeText takes the place of a real element
 * and records what it is given, while the scripted loader decides whether a font bundle arrives at
 * once, later or not at all. Build makes the usual scene, with or without a LocalizationManager;
 * the tests then select locales on the fixture's system and read the recorded state. Components
 * are configured inside the scene callback, before the first frames run.
 */
#include "foundation/localisation/tests/LocalisationFixture.h"

#include "engine/ui/Text.h"
#include "foundation/localisation/BBLocalizedString.h"
#include "foundation/localisation/LocalizationFontAsset.h"
#include "foundation/localisation/OnLocaleChangedTrigger.h"
#include "foundation/localisation/TextLocalizationApplicator.h"
#include "foundation/localisation/UITextLocalizationApplicator.h"
#include "foundation/localisation/UITextTarget.h"

namespace {

using engine::testing::TestEngine;
using Answer = ScriptedFontBundleLoader::Answer;
using FontType = LocalizationFontBundle::LocalizationFontType;
using Spacing = FontCustomizationConfig::FontCustomizationData;

// A headless text element.
class FakeText : public engine::Component, public ILocalizedTextTarget {
public:
    TextFontAssetPtr fontAsset() const override { return font; }
    void SetFontAsset(TextFontAssetPtr value) override { font = std::move(value); }
    Spacing spacing() const override { return currentSpacing; }
    void SetSpacing(const Spacing& value) override { currentSpacing = value; }
    void SetText(const std::string& value) override { text = value; }
    // Counted, not performed: the number shows whether a font change went on to apply spacing or
    // left the element alone.
    void ForceMeshUpdate() override { ++rebuilds; }

    TextFontAssetPtr font;
    Spacing currentSpacing;
    // A start value different from the expected texts, so an element that was never written to can
    // be told from one that was.
    std::string text = "(start)";
    int rebuilds = 0;
};

// Records the locale code of each settings value in arrival order and completes at once, so a test
// can compare the whole sequence of calls with a list.
class Listener : public engine::Component, public IOnLocaleChangedListener {
public:
    engine::Task<void> UpdateLocalizedStrings(LocalizationManager::TextSettingsPtr settings) override {
        received.push_back(settings->LocalizationEntry->locale.Code());
        return engine::Task<void>::FromResult();
    }
    std::vector<std::string> received;
};

// The name also forms the path, so Font("Latin") has the file /usr/share/fonts/Latin.ttf. The
// tests compare such fonts by name.
TextFontAssetPtr Font(const std::string& name) { return std::make_shared<TextFontAsset>(name, "/usr/share/fonts/" + name + ".ttf"); }

class LocalizedTextComponentsTest : public LocalisationFixture {
protected:
    // The system is initialised as English before a test loads its scene, which is why the first
    // texts and fonts below are the English ones.
    LocalizedTextComponentsTest() { NewSystem("en_US.UTF-8").Initialize(); }

    // A scene with the manager (when `withManager`) and one object holding a text and `Add`'s components.
    void Build(TestEngine& test, bool withManager, const std::function<void(engine::GameObject&, FakeText&)>& add) {
        test.LoadScene([&](engine::Scene& scene) {
            if (withManager) {
                manager = &scene.CreateGameObject("LocalizationManager").AddComponent<LocalizationManager>();
                manager->availableLocalizations = LocalizationManager::DefaultLocalizations(loader);
                // Only the zh-Hans Title font has a spacing configuration. Other fonts have none,
                // which lets a test see the return to the start-up spacing.
                manager->customizationData = {{ScriptedFontBundleLoader::MakeBundle("LocalizationFontBundle-zh-Hans")
                                                   ->GetFontAsset(FontType::Title, false),
                                               {5.0f, 6.0f, 7.0f, 8.0f}}};
            }
            engine::GameObject& object = scene.CreateGameObject("Label");
            // The text exists before `add` runs, so the callback can set its start font and
            // spacing and put components beside it on the same object.
            text = &object.AddComponent<FakeText>();
            add(object, *text);
        });
        // Start-up happens in these frames; after them the tests expect the first font and text to
        // be in place.
        test.RunFrames(2);
    }

    // Both pointers refer to components of the scene loaded last, so use them only while that
    // test's engine is alive. `manager` stays null when Build is told to leave it out.
    LocalizationManager* manager = nullptr;
    FakeText* text = nullptr;
};

TEST_F(LocalizedTextComponentsTest, ApplicatorSetsFontThenSpacingThenTextForEachLanguage) {
    TestEngine test;
    UITextLocalizationApplicator* applicator = nullptr;
    // Four different values, none of them shared with the Chinese configuration of 5 to 8, so a
    // swapped or left-over field would show.
    const Spacing startSpacing{1.0f, 2.0f, 3.0f, 4.0f};
    Build(test, true, [&](engine::GameObject& object, FakeText& label) {
        // The label already has the font that English resolves to, so start-up has no new font to
        // bring. Its own spacing must be remembered for languages without a configuration.
        label.font = ScriptedFontBundleLoader::MakeBundle("LocalizationFontBundle-en")->GetFontAsset(FontType::Title, false);
        label.currentSpacing = startSpacing;
        applicator = &object.AddComponent<UITextLocalizationApplicator>();
        applicator->fontType = FontType::Title;
        applicator->SetStringReference(LocalizedStringKey::BUTTON_OK);
    });
    EXPECT_EQ(text->font->name(), "en-Title");
    EXPECT_EQ(text->rebuilds, 0) << "the start-up font: no spacing applied";
    EXPECT_EQ(text->text, "OK");

    // No frame is run between the switch and the checks: the new font and spacing must be on the
    // label by the time SetSelectedLocale returns.
    system->SetSelectedLocale(engine::Locale::CreateLocale("zh-Hans"));
    EXPECT_EQ(text->font->name(), "zh-Hans-Title");
    EXPECT_EQ(text->currentSpacing, (Spacing{5.0f, 6.0f, 7.0f, 8.0f})) << "the Chinese font's configuration";
    EXPECT_EQ(text->rebuilds, 1);

    system->SetSelectedLocale(engine::Locale::CreateLocale("en"));
    EXPECT_EQ(text->font->name(), "en-Title");
    EXPECT_EQ(text->currentSpacing, startSpacing) << "no configuration for English: the start-up spacing";
    EXPECT_EQ(text->rebuilds, 2);
    EXPECT_EQ(text->text, "OK");
    // A failure in a task nobody awaits would not disturb the checks above, so the count is
    // checked separately.
    EXPECT_EQ(test.unobservedFailures(), 0);
}

TEST_F(LocalizedTextComponentsTest, WorldApplicatorUsesWorldFontsAndItsArguments) {
    TestEngine test;
    Build(test, true, [&](engine::GameObject& object, FakeText&) {
        auto& applicator = object.AddComponent<TextLocalizationApplicator>();
        applicator.fontType = FontType::Title;
        // The arguments are in place before the string is set, so the first text can already use
        // them: "3" becomes "3 min".
        applicator.arguments = {"3"};
        applicator.SetStringReference(LocalizedStringKey::TILE_DURATION);
    });
    EXPECT_EQ(text->font->name(), "en-World") << "no world-space Title: the world-space fallback";
    EXPECT_EQ(text->text, "3 min");
}

TEST_F(LocalizedTextComponentsTest, ALaterFontKeepsThePreviousFontUntilItArrivesAndAFailureIsLogged) {
    // Both answers are scripted before the scene is built, so they hold from the first load on.
    // Held keeps the Japanese load open until Release; Fail ends the Traditional Chinese one with
    // an error.
    loader->answers["LocalizationFontBundle-ja"] = Answer::Held;
    loader->answers["LocalizationFontBundle-zh-Hant"] = Answer::Fail;
    TestEngine test;
    Build(test, true, [&](engine::GameObject& object, FakeText&) {
        // The font type is left at its default. The scripted bundles answer it with their fallback
        // font, hence en-Fallback and later ja-Fallback.
        object.AddComponent<UITextLocalizationApplicator>().SetStringReference(LocalizedStringKey::BUTTON_CANCEL);
    });
    ASSERT_EQ(text->font->name(), "en-Fallback");
    // A text asking the Japanese entry directly shares the manager's load.
    engine::Task<TextFontAssetPtr> direct = manager->availableLocalizations[3]->GetFontAsset(FontType::Content, false);
    system->SetSelectedLocale(engine::Locale::CreateLocale("ja"));
    EXPECT_EQ(text->font->name(), "en-Fallback");
    // Releasing the bundle finishes the pending switch inside this call, so the label changes
    // without another frame.
    loader->Release("LocalizationFontBundle-ja");
    EXPECT_EQ(text->font->name(), "ja-Fallback");
    // One load, although both the direct request and the locale switch needed the bundle.
    EXPECT_EQ(loader->loads["LocalizationFontBundle-ja"], 1);
    EXPECT_TRUE(direct.IsCompleted());

    system->SetSelectedLocale(engine::Locale::CreateLocale("zh-Hant"));
    EXPECT_EQ(text->font->name(), "ja-Fallback") << "the manager keeps the Japanese settings";
    EXPECT_TRUE(test.log().Contains("no content for LocalizationFontBundle-zh-Hant"));
}

TEST_F(LocalizedTextComponentsTest, WithoutManagerFontsStayAndNothingFails) {
    TestEngine test;
    Build(test, false, [&](engine::GameObject& object, FakeText& label) {
        // No bundle is involved in this font, so its name would change if a component touched it.
        label.font = Font("Start");
        object.AddComponent<UITextLocalizationApplicator>().SetStringReference(LocalizedStringKey::BUTTON_OK);
        // Nothing on this object implements IOnLocaleChangedListener, FakeText included, so the
        // trigger has nobody to call and logs that instead.
        object.AddComponent<OnLocaleChangedTrigger>();
    });
    system->SetSelectedLocale(engine::Locale::CreateLocale("ja"));
    EXPECT_EQ(text->font->name(), "Start");
    EXPECT_TRUE(test.log().Contains("No implementation of IOnLocaleChangedListener found. Returning early..."));
    EXPECT_EQ(test.unobservedFailures(), 0);
}

TEST_F(LocalizedTextComponentsTest, TriggerHandsEverySettingsValueToTheListener) {
    TestEngine test;
    Listener* listener = nullptr;
    Build(test, true, [&](engine::GameObject& object, FakeText&) {
        listener = &object.AddComponent<Listener>();
        object.AddComponent<OnLocaleChangedTrigger>();
    });
    system->SetSelectedLocale(engine::Locale::CreateLocale("zh-Hant"));
    // The start-up settings count as a value too: "en" comes first, although the test itself
    // selects only zh-Hant.
    EXPECT_EQ(listener->received, (std::vector<std::string>{"en", "zh-Hant"}));
}

TEST_F(LocalizedTextComponentsTest, OlderFontSwitchingPicksByLanguageWithoutBundles) {
    // The fonts are given by position: Traditional Chinese, Simplified Chinese, Latin, then the
    // fallback for other languages.
    auto settings = std::make_shared<LocalizationFontSettings>(
        LocalizationFontSettings{Font("Hant"), Font("Hans"), Font("Latin"), Font("Fallback")});
    TestEngine test;
    FakeText* fontOnly = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        engine::GameObject& object = scene.CreateGameObject("FontOnly");
        fontOnly = &object.AddComponent<FakeText>();
        object.AddComponent<LocalizationFontAsset>().fontSettings = settings;
    });
    test.RunFrames(1);
    EXPECT_EQ(fontOnly->font->name(), "Latin");

    struct Row {
        const char* code;
        const char* font;
    };
    // Japanese has no font of its own here and gets the fallback. English comes last to show that
    // Latin is picked again after a switch, not just at start-up.
    for (const Row& row : {Row{"zh-Hant", "Hant"}, Row{"zh-Hans", "Hans"}, Row{"ja", "Fallback"}, Row{"en", "Latin"}}) {
        system->SetSelectedLocale(engine::Locale::CreateLocale(row.code));
        EXPECT_EQ(fontOnly->font->name(), row.font) << row.code;
    }
}

TEST_F(LocalizedTextComponentsTest, BBLocalizedStringSetsTextUnlessOverriddenAndKeepsSmartArguments) {
    auto settings = std::make_shared<LocalizationFontSettings>(
        LocalizationFontSettings{Font("Hant"), Font("Hans"), Font("Latin"), Font("Fallback")});
    TestEngine test;
    BBLocalizedString* localized = nullptr;
    // No manager is needed here: BBLocalizedString picks its font from its own fontSettings.
    Build(test, false, [&](engine::GameObject& object, FakeText&) {
        localized = &object.AddComponent<BBLocalizedString>();
        localized->fontSettings = settings;
        localized->SetStringReference(LocalizedStringKey::BUTTON_STOP);
    });
    EXPECT_EQ(text->text, "Stop");
    EXPECT_EQ(text->font->name(), "Latin");
    system->SetSelectedLocale(engine::Locale::CreateLocale("ja"));
    EXPECT_EQ(text->font->name(), "Fallback");

    localized->SetSmartStringArgument("wins", int64_t{3});
    localized->SetSmartStringArgument("players", std::string("two"));
    // Both names share one argument: after "wins" and "players" the list has size 1 and its map
    // has two entries. The size is asserted because element 0 is read next.
    ASSERT_EQ(localized->stringArguments().size(), 1u);
    const auto& named = localized->stringArguments()[0].named();
    EXPECT_EQ(named.size(), 2u);
    EXPECT_TRUE(named.count("wins") && named.count("players"));

    // A second engine on the same localisation system, which still has Japanese selected. The
    // later switch to English is therefore a real change that could rewrite the text.
    TestEngine other;
    FakeText* kept = nullptr;
    other.LoadScene([&](engine::Scene& scene) {
        engine::GameObject& object = scene.CreateGameObject("Overridden");
        kept = &object.AddComponent<FakeText>();
        auto& bb = object.AddComponent<BBLocalizedString>();
        // With the override set, the component leaves the text to its owner. fontSettings is left
        // unset on purpose, which the log check at the end relies on.
        bb.overrideAutoStringEvent = true;
        bb.SetStringReference(LocalizedStringKey::BUTTON_STOP);
    });
    other.RunFrames(2);
    // Written after the start-up frames, so only the locale switch below could replace it.
    kept->SetText("set by the screen");
    system->SetSelectedLocale(engine::Locale::CreateLocale("en"));
    EXPECT_EQ(kept->text, "set by the screen");
    EXPECT_TRUE(other.log().Contains("the fontSettings asset is missing"));
}

TEST_F(LocalizedTextComponentsTest, UITextTargetCarriesFontSpacingAndTextIntoTheUIText) {
    TestEngine test;
    engine::ui::Text* label = nullptr;
    UITextTarget* target = nullptr;
    // The scene is made by hand because Build puts a FakeText on the object, and that is a
    // localized text target as well. Here the applicator must reach the UI text through
    // UITextTarget.
    test.LoadScene([&](engine::Scene& scene) {
        manager = &scene.CreateGameObject("LocalizationManager").AddComponent<LocalizationManager>();
        manager->availableLocalizations = LocalizationManager::DefaultLocalizations(loader);
        manager->customizationData = {
            {ScriptedFontBundleLoader::MakeBundle("LocalizationFontBundle-zh-Hans")->GetFontAsset(FontType::Title, false),
             {5.0f, 6.0f, 7.0f, 8.0f}}};
        engine::GameObject& object = scene.CreateGameObject("Label");
        label = &object.AddComponent<engine::ui::Text>();
        target = &object.AddComponent<UITextTarget>();
        auto& applicator = object.AddComponent<UITextLocalizationApplicator>();
        applicator.fontType = FontType::Title;
        applicator.SetStringReference(LocalizedStringKey::BUTTON_OK);
    });
    test.RunFrames(2);
    EXPECT_EQ(label->text(), "OK");
    // Asserted because the next line dereferences the asset. The UI text takes its font as a file
    // path, so path and asset file are compared.
    ASSERT_TRUE(target->fontAsset());
    EXPECT_EQ(label->font(), target->fontAsset()->file().string());

    system->SetSelectedLocale(engine::Locale::CreateLocale("zh-Hans"));
    EXPECT_EQ(target->fontAsset()->name(), "zh-Hans-Title");
    EXPECT_EQ(label->font(), target->fontAsset()->file().string());
    // Spacing lists character, word, line and paragraph in that order, so 5 must arrive as
    // character spacing and 8 as paragraph spacing.
    EXPECT_EQ((Spacing{label->characterSpacing(), label->wordSpacing(), label->lineSpacing(), label->paragraphSpacing()}),
              (Spacing{5.0f, 6.0f, 7.0f, 8.0f}));
}

TEST_F(LocalizedTextComponentsTest, UITextTargetWithoutATextDoesNothing) {
    TestEngine test;
    UITextTarget* target = nullptr;
    // The object has no UI text to write to, and no frames are run: the calls go straight to the
    // target.
    test.LoadScene([&](engine::Scene& scene) { target = &scene.CreateGameObject("Bare").AddComponent<UITextTarget>(); });
    target->SetText("ignored");
    target->SetSpacing({1.0f, 2.0f, 3.0f, 4.0f});
    target->SetFontAsset(Font("Latin"));
    // Spacing reads back as the default because there was no text to hold it, whereas the font
    // asset is remembered by the target itself.
    EXPECT_EQ(target->spacing(), Spacing{});
    EXPECT_EQ(target->fontAsset()->name(), "Latin");
}

}  // namespace
