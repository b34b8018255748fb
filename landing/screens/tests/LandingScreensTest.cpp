/*
 * Builds small screens by hand in a test engine, runs frames so that their start-up code executes,
 * and then checks mainly which objects are active. One fixture serves the tips pager, TV
 * instructions, settings, message popup and landing music; the other opens the language screen on
 * top of the localisation fixture. References are wired before the first frame, because the views
 * use them when they start. Tests that change the global configuration copy it first and put it
 * back at the end.
 */
#include "engine/anim/TweenManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "foundation/config/GlobalConfig.h"
#include "foundation/localisation/tests/LocalisationFixture.h"
#include "landing/gallery/BGMManager.h"
#include "landing/screens/LanguageSelectionView.h"
#include "landing/screens/MessagePopUp.h"
#include "landing/screens/MobileSettingsPopupView.h"
#include "landing/screens/MobileTVSetupOnboardingView.h"
#include "landing/screens/PartySettingsView.h"
#include "landing/screens/SetupTipsView.h"

namespace {

using namespace Fizzmoor::Common;

// Names need not be unique, as with the three tips: the tests keep the returned reference and do
// not look objects up by name.
engine::GameObject& Child(engine::GameObject& parent, const char* name) {
    engine::GameObject& object = engine::GameObject::Create(name, &parent);
    engine::ui::RectTransform::Of(object);
    return object;
}

// A screen root with canvas and group.
engine::GameObject& ScreenRoot(engine::Scene& scene) {
    engine::GameObject& root = scene.CreateGameObject("Screen");
    engine::ui::RectTransform::Of(root);
    root.AddComponent<engine::ui::Canvas>();
    root.AddComponent<engine::ui::CanvasGroup>();
    return root;
}

// GoogleTest builds a new fixture object for each test, so no scene or frame count carries over
// from one to the next.
class LandingScreensTest : public ::testing::Test {
protected:
    engine::testing::TestEngine test;
};

// Walks one pager through a sequence of taps, so each row depends on the index the row before it
// left. The second row taps previous at the first tip and the fifth taps next at the last one;
// both must change nothing.
TEST_F(LandingScreensTest, TheTipsPagerShowsOneTipAndOnlyTheButtonsThatLeadSomewhere) {
    struct Step {
        const char* action;
        int index;
        bool prev, next;
    };
    SetupTipsView* tips = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        engine::GameObject& root = ScreenRoot(scene);
        tips = &root.AddComponent<SetupTipsView>();
        tips->prevButton = &Child(root, "Prev");
        tips->nextButton = &Child(root, "Next");
        for (int i = 0; i < 3; ++i) {
            tips->tips.emplace_back(&Child(root, "Tip"));
            tips->tipStrings.push_back({LocalizationTableName::Main, "tip_" + std::to_string(i)});
        }
        tips->tipLabel = &Child(root, "Label").AddComponent<engine::ui::Text>();
    });
    // OnStarted has to run before the first row, which does no tap and checks the opening state.
    test.RunFrames(1);
    for (const Step& s : {Step{"start", 0, false, true}, Step{"prev", 0, false, true}, Step{"next", 1, true, true},
                          Step{"next", 2, true, false}, Step{"next", 2, true, false}, Step{"prev", 1, true, true}}) {
        SCOPED_TRACE(s.action);
        if (std::string(s.action) == "next") tips->OnTapNextButton();
        if (std::string(s.action) == "prev") tips->OnTapPrevButton();
        EXPECT_EQ(tips->currTipIndex, s.index);
        EXPECT_EQ(tips->prevButton->activeSelf(), s.prev);
        EXPECT_EQ(tips->nextButton->activeSelf(), s.next);
        // Checks every tip, not just the current one, so a tip left on after a move is caught.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(tips->tips[static_cast<size_t>(i)]->activeSelf(), i == s.index);
    }
}

// With a single tip the index is both first and last: 0 > 0 and 0 < 0 are both false. No label is
// set here, so the null check on tipLabel is exercised as well.
TEST_F(LandingScreensTest, ATipsPagerWithOneTipShowsNeitherButton) {
    SetupTipsView* tips = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        engine::GameObject& root = ScreenRoot(scene);
        tips = &root.AddComponent<SetupTipsView>();
        tips->prevButton = &Child(root, "Prev");
        tips->nextButton = &Child(root, "Next");
        tips->tips.emplace_back(&Child(root, "Tip"));
        tips->tipStrings.push_back({LocalizationTableName::Main, "tip"});
    });
    test.RunFrames(1);
    EXPECT_FALSE(tips->prevButton->activeSelf());
    EXPECT_FALSE(tips->nextButton->activeSelf());
}

TEST_F(LandingScreensTest, TVInstructionsShowTheButtonOfTheirEntryAndFadeInOverHalfASecond) {
    struct Case {
        MobileTVSetupOnboardingView::EntryPoint entry;
        bool confirm, close;
    };
    // The third row casts 7, which is no named entry point. The switch matches no case, so both
    // buttons stay active as they were created.
    for (const Case& c : {Case{MobileTVSetupOnboardingView::EntryPoint::TapTile, true, false},
                          Case{MobileTVSetupOnboardingView::EntryPoint::Settings, false, true},
                          Case{static_cast<MobileTVSetupOnboardingView::EntryPoint>(7), true, true}}) {
        MobileTVSetupOnboardingView* view = nullptr;
        test.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& root = ScreenRoot(scene);
            view = &root.AddComponent<MobileTVSetupOnboardingView>();
            view->confirmButton = &Child(root, "Confirm");
            view->closeButton = &Child(root, "Close");
        });
        // Called and checked before a frame has run, which shows that the buttons do not wait for
        // OnStarted.
        view->SetViewConfig(c.entry);
        EXPECT_EQ(view->confirmButton->activeSelf(), c.confirm);
        EXPECT_EQ(view->closeButton->activeSelf(), c.close);
        // One frame starts the view and its fade, so the alpha must still be close to 0. The 31
        // frames after it have to carry the fade to its exact end value.
        test.RunFrames(1);
        EXPECT_LT(view->canvasGroup()->alpha(), 0.1f) << "starts transparent";
        test.RunFrames(31);
        EXPECT_FLOAT_EQ(view->canvasGroup()->alpha(), 1.0f);
    }
}

TEST_F(LandingScreensTest, SettingsShowTheMobilePopupAndHideLearnMoreWithoutOnboardingPrompts) {
    // A copy, not a reference: the instance is shared by the whole process and is restored from
    // this at the end.
    GlobalConfig saved = GlobalConfig::instance();
    for (bool hidePrompts : {false, true}) {
        // Set before the scene loads, because the popup reads the flag once, in its start.
        GlobalConfig::instance().hideAllOnboardingPrompts = hidePrompts;
        PartySettingsView* settings = nullptr;
        MobileSettingsPopupView* popup = nullptr;
        test.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& root = ScreenRoot(scene);
            settings = &root.AddComponent<PartySettingsView>();
            engine::GameObject& mobile = Child(root, "Mobile");
            // Begins hidden, so finding it active later proves that the settings view switched it
            // on. The desktop part begins active for the opposite check.
            mobile.SetActive(false);
            settings->mobileSettingsPopup = &mobile;
            settings->desktopSettingsPopup = &Child(root, "Desktop");
            popup = &mobile.AddComponent<MobileSettingsPopupView>();
            popup->learnMoreButton = &Child(mobile, "LearnMore").AddComponent<engine::ui::Button>();
        });
        // The popup's object becomes active only during the settings view's start, so its own
        // start may need a second frame.
        test.RunFrames(2);
        EXPECT_TRUE(settings->mobileSettingsPopup->activeSelf());
        EXPECT_FALSE(settings->desktopSettingsPopup->activeSelf());
        EXPECT_EQ(popup->learnMoreButton->gameObject().activeSelf(), !hidePrompts);
    }
    GlobalConfig::instance() = saved;
}

// The same pointer is used after OK, which is valid only because closing hides the object and does
// not destroy it.
TEST_F(LandingScreensTest, TheMessagePopupHidesItselfAfterOkAndCanBeShownAgain) {
    MessagePopUp* popup = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        engine::GameObject& root = scene.CreateGameObject("Popup");
        popup = &root.AddComponent<MessagePopUp>();
        popup->bodyText = &Child(root, "Body").AddComponent<engine::ui::Text>();
    });
    int oks = 0;
    // The count is checked right after OnTapOk with no frame in between, so the subscriber has to
    // be called during the publish.
    popup->onTapOk.Subscribe([&oks](const EmptyMessage&) { ++oks; });
    popup->Setup("Both players, step back a little!");
    EXPECT_EQ(popup->bodyText->text(), "Both players, step back a little!");
    popup->OnTapOk();
    EXPECT_EQ(oks, 1);
    EXPECT_FALSE(popup->gameObject().activeSelf());
    popup->gameObject().SetActive(true);
    popup->Setup("Again");
    EXPECT_EQ(popup->bodyText->text(), "Again");
}

TEST_F(LandingScreensTest, ASecondMusicHolderDestroysItselfAndTheMuteSwitchSilencesTheFirst) {
    GlobalConfig saved = GlobalConfig::instance();
    // Set before loading so that the music holder finds the switch already on when it comes up.
    GlobalConfig::instance().muteLandingBackgroundAudio = true;
    BGMManager* first = nullptr;
    BGMManager* second = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        engine::GameObject& a = scene.CreateGameObject("Music");
        auto& source = a.AddComponent<engine::AudioSource>();
        first = &a.AddComponent<BGMManager>();
        first->audioSource = &source;
        engine::GameObject& b = scene.CreateGameObject("Music2");
        b.AddComponent<engine::AudioSource>();
        second = &b.AddComponent<BGMManager>();
    });
    // Taken while the second holder still exists. After the frame the raw pointer may dangle, and
    // only the Ref can tell that the object is gone.
    engine::Ref<BGMManager> secondRef(second);
    test.RunFrames(1);
    EXPECT_EQ(BGMManager::Instance(), first);
    EXPECT_TRUE(first->audioSource->mute());
    EXPECT_FALSE(secondRef);
    GlobalConfig::instance() = saved;
}

// Each test creates its own engine and passes it to Open, because the localisation system has to
// be prepared before the view starts.
class LanguageSelectionViewTest : public LocalisationFixture {
protected:
    // Builds the language screen and runs one frame as the last step, when the buttons, keyboard
    // controller, spinner and close counter are all in place. The returned pointer belongs to the
    // engine's object, so it must not be used after that engine is gone.
    LanguageSelectionView* Open(engine::testing::TestEngine& engine) {
        LanguageSelectionView* view = nullptr;
        engine::GameObject& root = engine::GameObject::Create("Language");
        engine::ui::RectTransform::Of(root);
        root.AddComponent<engine::ui::Canvas>();
        root.AddComponent<engine::ui::CanvasGroup>();
        view = &root.AddComponent<LanguageSelectionView>();
        view->keyboardController = &root.AddComponent<KeyboardController>();
        // Two Chinese and two other languages, so a China build has buttons both to keep and to
        // hide.
        for (AvailableLocale locale : {AvailableLocale::English, AvailableLocale::ChineseSimplified,
                                       AvailableLocale::ChineseTraditional, AvailableLocale::Japanese}) {
            engine::GameObject& button = Child(root, "Button");
            view->languageSelectables[locale] = &button.AddComponent<engine::ui::Button>();
        }
        view->loadingSpinner = &Child(root, "Spinner");
        // Switched off by hand, so a spinner seen active later was turned on by the view.
        view->loadingSpinner->SetActive(false);
        view->onTapClose.Subscribe([this](const EmptyMessage&) { ++closes; });
        engine.RunFrames(1);
        return view;
    }
    int closes = 0;
};

TEST_F(LanguageSelectionViewTest, AChinaBuildShowsOnlyTheTwoChineseButtonsWithOrdersZeroAndOne) {
    engine::testing::TestEngine engine;
    NewSystem("en_US.UTF-8").Initialize();
    // Comes before Open, since the view sets up its buttons in the frame that Open runs.
    LocalizationManager::OverrideIsChinaBuild(true);
    engine.LoadScene([](engine::Scene&) {});
    LanguageSelectionView* view = Open(engine);
    EXPECT_FALSE(view->languageSelectables[AvailableLocale::English]->gameObject().activeSelf());
    EXPECT_FALSE(view->languageSelectables[AvailableLocale::Japanese]->gameObject().activeSelf());
    // A fatal check, because the lines below index entries 0 and 1. The size of 2 also shows that
    // hidden buttons are not registered for keyboard use.
    ASSERT_EQ(view->keyboardController->selectables.size(), 2u);
    EXPECT_EQ(view->keyboardController->selectables[0].selectable.get(), view->languageSelectables[AvailableLocale::ChineseSimplified].get());
    EXPECT_EQ(view->keyboardController->selectables[0].sortOrder, 0);
    EXPECT_EQ(view->keyboardController->selectables[1].sortOrder, 1);
}

// Goes through both outcomes on one open view: first a code that matches no language, then a real
// change that is stopped halfway to look at the state in between.
TEST_F(LanguageSelectionViewTest, AnUnknownCodeChangesNothingAndAChoiceClosesOnlyAfterTheChange) {
    engine::testing::TestEngine engine;
    NewSystem("en_US.UTF-8").Initialize();
    LocalizationManager& manager = AddManager(engine);
    // The manager has to finish its own start-up first, so that the later change is the only one
    // in progress.
    engine.RunUntil([&manager] { return manager.initialized.Value(); }, 120);
    LanguageSelectionView* view = Open(engine);
    view->OnLocaleSelected(std::string("tlh"));
    EXPECT_TRUE(engine.log().Contains(std::string(LanguageSelectionView::kUnknownLocale) + "tlh"));
    EXPECT_FALSE(view->loadingSpinner->activeSelf());
    EXPECT_EQ(closes, 0);

    // Holding the Japanese font bundle keeps the change unfinished until Release. Otherwise it
    // could complete within the next five frames and the spinner would never be seen.
    loader->answers["LocalizationFontBundle-ja"] = ScriptedFontBundleLoader::Answer::Held;
    view->OnLocaleSelected(std::string("ja"));
    engine.RunFrames(5);
    EXPECT_TRUE(view->loadingSpinner->activeSelf()) << "the spinner shows while the language changes";
    EXPECT_EQ(closes, 0);
    // Confirms that the change really asked for this bundle and is waiting on it before it is
    // released.
    ASSERT_TRUE(loader->held.count("LocalizationFontBundle-ja"));
    loader->Release("LocalizationFontBundle-ja");
    // Stops at the first close message; the exact count below then shows that one choice did not
    // publish two by that point.
    engine.RunUntil([this] { return closes > 0; }, 120);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(view->loadingSpinner->activeSelf());
    // Checks the language itself, since a close and a hidden spinner alone would not prove that it
    // changed.
    EXPECT_EQ(LocalizationExtensions::system().SelectedLocale().Code(), "ja");
}

}  // namespace
