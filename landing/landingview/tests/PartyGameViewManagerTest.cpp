/*
 * Drives the landing's view manager through taps and checks the route from a tile over popup, TV
 * hint and camera request to a meta game and back to the gallery. The fixture builds a small
 * gallery from LandingTile entries whose games are TestMetaGame objects, while settings, rating,
 * survey and TV screens come from PartyLandingScene's templates. Camera answers are scripted, the
 * display count is a fixture member, and the player's history lies in the save file, which is
 * filled before the step that reads it. Created games enter a static list, through which tests
 * find them. The last test inspects the tile recipes without a landing.
 */
#include "engine/input/KeyCode.h"
#include "foundation/devtools/DebugOptions.h"
#include "foundation/screens/SurveyManager.h"
#include "foundation/views/AlertDialogTemplate.h"
#include "foundation/views/AlertDialogView.h"
#include "foundation/screens/TextInputQuestion.h"
#include "foundation/storage/SaveFileWrapper.h"
#include "gameruntime/definitions/BestOfNMetagameConfig.h"
#include "gameruntime/definitions/MetagameTypeExtensions.h"
#include "landing/analytics/PartyMetagameAnalyticsTracker.h"
#include "landing/gallery/BaseMetaGameDetailsView.h"
#include "landing/gallery/BaseMetaGameViewManager.h"
#include "landing/gallery/tests/GalleryFixture.h"
#include "landing/landingview/PartyGameViewManager.h"
#include "landing/landingview/PartyLandingScene.h"
#include "landing/gallery/PartyMetaGameTile.h"
#include "landing/gallery/TimeLimitedGameLoader.h"
#include "landing/standalone/GameOfTheDayDetailsView.h"
#include "engine/ui/Text.h"
#include "gameruntime/definitions/ActivityBaseLoader.h"
#include "engine/core/SceneManager.h"
#include "landing/screens/BetaEmailSurveySubmittedView.h"
#include "landing/screens/DemoTVSetupInstructorView.h"
#include "landing/screens/LanguageSelectionView.h"
#include "landing/screens/MobileTVSetupOnboardingView.h"
#include "landing/screens/PartySettingsView.h"
#include "landing/screens/RateUsView.h"
#include "platform/permissions/ScriptedPermissionPlatform.h"

#include <algorithm>
#include <optional>

namespace {

using namespace Fizzmoor::Common;
using Answer = platform::ScriptedPermissionPlatform::Answer;

// A meta game that opens one screen and leaves, or plays again, when told.
class TestMetaGame : public BaseMetaGameViewManager {
public:
    // The landing instantiates the games itself, so this list is how a test gets hold of them. A
    // Ref reads as null once its object is destroyed; such entries stay in the list and Running()
    // skips them.
    static std::vector<engine::Ref<TestMetaGame>>& opened() {
        static std::vector<engine::Ref<TestMetaGame>> list;
        return list;
    }
    bool party = false;
    BestOfNMetagameConfig config;
    engine::Prefab screen;
    // Null marks a game that is not a party match. Otherwise the landing gets the address of this
    // object's own config and can change it, as it does with the demo's round count; the pointer
    // is good only as long as this component.
    BestOfNMetagameConfig* partyMatchConfig() override { return party ? &config : nullptr; }
    void OnCreated() override {
        BaseMetaGameViewManager::OnCreated();
        opened().emplace_back(this);
    }
    // `screen` is filled in by MetaGameTemplate after the component is added, so it is used here
    // and not in OnCreated. The screen becomes a child of the manager's object and goes when the
    // manager is destroyed.
    void OnStarted() override {
        BaseMetaGameViewManager::OnStarted();
        engine::GameObject& object = engine::Instantiate(screen, &gameObject());
        OpenView(object.GetComponent<::View>(), false).Forget("meta game screen");
    }
    // Starts closing its views before it publishes, because the landing answers `exitMetaGame` by
    // destroying this object.
    void Exit() {
        CloseAllViews(false).Forget("close");
        exitMetaGame.Publish({});
    }
    // The flag is raised before anything closes, so that while the views go the gallery can
    // already tell a rematch from an exit. The landing lowers it again when the next game is up.
    void Rematch() {
        if (metaGameListview) metaGameListview->isRematching = true;
        CloseAllViews(false).Forget("close");
        restartMetaGame.Publish({});
    }
};

// This type and the next add nothing: the base classes' behaviour is what the tests need, and a
// distinct type lets AddComponent create it.
class PlainScreen : public ::View {};
class TestDetails : public BaseMetaGameDetailsView {};

engine::Prefab Screen(const std::string& name) {
    return {name, [](engine::GameObject& root) {
                engine::ui::RectTransform::Of(root);
                root.AddComponent<engine::ui::Canvas>();
                root.AddComponent<engine::ui::CanvasGroup>();
                // Added after the canvas parts, so they exist when the view is created.
                root.AddComponent<PlainScreen>();
            }};
}

engine::Prefab MetaGameTemplate(bool party) {
    return {"MetaGame", [party](engine::GameObject& root) {
                engine::ui::RectTransform::Of(root);
                auto& game = root.AddComponent<TestMetaGame>();
                game.party = party;
                // Seven marks a value set by the template: a quick match must keep it, while the
                // demo must have it replaced by 3.
                game.config.numberOfRounds = 7;
                game.screen = Screen("MetaGameScreen");
            }};
}

engine::Prefab DetailsTemplate() {
    return {"Details", [](engine::GameObject& root) {
                engine::ui::RectTransform::Of(root);
                root.AddComponent<engine::ui::Canvas>();
                root.AddComponent<engine::ui::CanvasGroup>();
                root.AddComponent<TestDetails>();
            }};
}

// Tests fill this in by position: `{id, true}` asks for the plain popup, and `{id, false, false}`
// gives a tile with neither popup nor manager.
struct LandingTile {
    GameId game;
    bool popup = false;
    // When false the tile's `viewManager` stays unset, so a tap is counted as a view but opens no
    // game.
    bool manager = true;
    // The tile's own popup instead of the test's plain one.
    std::optional<engine::Prefab> popupTemplate;
    // A game-of-the-day loader on the tile holding this game.
    std::shared_ptr<ActivityBase> gameForToday;
};

class PartyGameViewManagerTest : public GalleryFixture {
protected:
    // The permission platform is made before the manager that takes it, and the list of games is
    // emptied so Running() cannot see one from an earlier test.
    void SetUp() override {
        GalleryFixture::SetUp();
        UseAppStrings("en");
        TestMetaGame::opened().clear();
        platform = std::make_shared<platform::ScriptedPermissionPlatform>();
        permissions = std::make_unique<PermissionsManager>(platform);
        // The source is called when a count is wanted, so a test may change `displays` at any time
        // before the tap. It captures the fixture, hence the reset in TearDown.
        PartyMetagameAnalyticsTracker::SetDisplaysConnectedSource([this] { return displays; });
        DebugOptions::CreateCurrent();
    }
    void TearDown() override {
        // The engine with its scene goes first: the landing holds a plain pointer to
        // `permissions`, and its objects may still use the debug options while they are destroyed.
        test.reset();
        DebugOptions::DestroyCurrent();
        PartyMetagameAnalyticsTracker::SetDisplaysConnectedSource({});
        permissions.reset();
        TestMetaGame::opened().clear();
        GalleryFixture::TearDown();
    }

    // May be called several times in one test; each call loads a new landing and sets `landing`,
    // `view`, `recorder` and `events` anew, so pointers into the former one must not be used. What
    // the landing reads at start, such as saved values and debug options, has to be set before the
    // call.
    void BuildLanding(const std::vector<LandingTile>& tiles, std::function<void(PartyGameViewManager&)> configure = {}) {
        engine::ui::UiSystem::SetScreenSize({1280.0f, 720.0f});
        test->LoadScene([this, tiles, configure](engine::Scene& scene) {
            scene.CreateGameObject("Trackers").AddComponent<PartyMetagameAnalyticsTracker>();
            events = &scene.CreateGameObject("EventSystem").AddComponent<engine::ui::EventSystem>();
            engine::GameObject& root = scene.CreateGameObject("Landing");
            engine::ui::RectTransform::Of(root);
            root.AddComponent<engine::ui::Canvas>();
            landing = &root.AddComponent<PartyGameViewManager>();
            landing->eventSystem = events;
            landing->permissions = permissions.get();
            // On by default, so the demo's hint depends only on saved state, displays and
            // configuration; a test switches it off through `configure`.
            landing->offersTVSetupHint = true;
            recorder = &scene.CreateGameObject("Recorder").AddComponent<SceneRecordingManager>();
            landing->metaGameRecordingManager = recorder;
            landing->metaGameListViewTemplate = GalleryTemplate(tiles);
            landing->settingsViewTemplate = PartyLandingScene::SettingsTemplate();
            landing->languageSelectionViewTemplate = PartyLandingScene::LanguageTemplate();
            landing->betaEmailSurveyTemplate = PartyLandingScene::EmailSurveyTemplate();
            landing->betaEmailSurveySubmittedView = PartyLandingScene::ThankYouTemplate();
            landing->rateUsView = PartyLandingScene::RateUsTemplate();
            landing->demoTVSetupInstructorViewTemplate = PartyLandingScene::TVHintTemplate();
            landing->iosInstructionsViewTemplate = PartyLandingScene::TVInstructionsTemplate();
            landing->androidInstructionsViewTemplate = PartyLandingScene::TVInstructionsTemplate();
            landing->alertDialogTemplate = AlertDialogTemplate::Make(false);
            landing->alertDialogTemplateWide = AlertDialogTemplate::Make(true);
            // Runs after the defaults above and can therefore override them, still before the
            // landing has run a frame.
            if (configure) configure(*landing);
        });
        test->RunFrames(30);
        view = landing->metaGameListView.get();
        ASSERT_NE(view, nullptr);
        Settle();
    }

    // Builds the least a gallery needs: a carousel holding the content, which holds the items,
    // with the selection manager pointed at both. The tile list is captured by value because the
    // recipe runs after this call has returned.
    static engine::Prefab GalleryTemplate(const std::vector<LandingTile>& tiles) {
        return {"Gallery", [tiles](engine::GameObject& object) {
                    engine::ui::RectTransform::Of(object);
                    object.AddComponent<engine::ui::Canvas>();
                    object.AddComponent<engine::ui::CanvasGroup>();
                    object.AddComponent<KeyboardController>();
                    auto& view = object.AddComponent<MetaGameListView>();
                    engine::GameObject& carouselObject = engine::GameObject::Create("Carousel", &object);
                    carouselObject.AddComponent<GalleryHitArea>();
                    auto& carousel = carouselObject.AddComponent<GallerySelectionManager>();
                    engine::GameObject& content = engine::GameObject::Create("Content", &carouselObject);
                    engine::GameObject& items = engine::GameObject::Create("Items", &content);
                    engine::ui::RectTransform::Of(content);
                    engine::ui::RectTransform::Of(items);
                    carousel.galleryChild = &content;
                    carousel.itemsContainer = &items;
                    view.manager = &carousel;
                    for (const LandingTile& entry : tiles) {
                        engine::Prefab base = TileTemplate({entry.game});
                        view.allMetaGameTiles.push_back(
                            {entry.game, engine::Prefab{"Tile", [base, entry](engine::GameObject& root) {
                                                          // The fixture's own recipe creates the tile
                                                          // component that the following lines fill in, so it
                                                          // has to run first.
                                                          base.build(root);
                                                          auto* tile = root.GetComponent<PartyMetaGameTile>();
                                                          // Only quick match and demo are party matches; the
                                                          // other games answer `partyMatchConfig` with null.
                                                          if (entry.manager) tile->viewManager = MetaGameTemplate(entry.game == GameId::FirstToFive || entry.game == GameId::QuickDemo);
                                                          if (entry.popup) tile->metaGamePopupView = DetailsTemplate();
                                                          // Assigned after the plain popup, so a tile with
                                                          // both gets its own template.
                                                          if (entry.popupTemplate) tile->metaGamePopupView = *entry.popupTemplate;
                                                          if (entry.gameForToday) {
                                                              auto& loader = root.AddComponent<TimeLimitedGameLoader>();
                                                              loader.gameForToday = entry.gameForToday;
                                                              // The tile gets a pointer to a loader on its own
                                                              // object, so both live equally long.
                                                              tile->timeLimitedGameLoader = &loader;
                                                          }
                                                      }}});
                    }
                }};
    }

    // Centres the tile and taps it.
    void TapTile(int index) {
        // TapCentre hits whatever lies in the middle, so the tile must have come to rest there.
        // The frames after the tap let camera request, popup or game open.
        view->galleryManager()->ShowItem(index, true);
        Settle();
        TapCentre();
        test->RunFrames(20);
    }
    bool GalleryOn() const { return view->galleryManager()->IsGalleryColliderEnabled(); }
    template <class T>
    T* Top() const {
        // Null both when another kind of view is on top and when there is none, so a null result
        // alone does not say which.
        return dynamic_cast<T*>(landing->TopView());
    }
    // Counts all events recorded so far, over several landings too. Tests that build more than
    // once either clear the records or compare with an earlier count.
    int Count(const std::string& event) const {
        const auto names = EventNames();
        return static_cast<int>(std::count(names.begin(), names.end(), event));
    }
    TestMetaGame* Running() {
        // Searches from the newest entry back and skips destroyed games, so after a rematch it
        // gives the second game and after an exit null.
        for (auto it = TestMetaGame::opened().rbegin(); it != TestMetaGame::opened().rend(); ++it) {
            if (*it) return it->get();
        }
        return nullptr;
    }
    // The rating check reads this count when the landing starts and again when a meta game exits,
    // so the moment of the call decides which of the two sees it.
    void SaveCompleted(int matches) { saveFile->Save(LocalPersistence::SaveFileWrapper::kTimesCompletedMetagame, matches); }

    std::shared_ptr<platform::ScriptedPermissionPlatform> platform;
    std::unique_ptr<PermissionsManager> permissions;
    PartyGameViewManager* landing = nullptr;
    SceneRecordingManager* recorder = nullptr;
    int displays = 1;
};

TEST_F(PartyGameViewManagerTest, TheRatingPromptOpensFromTheTenthCompletedMatchOnceAndAlwaysWithTheDebugOption) {
    struct Case {
        int completed;
        bool debug;
        bool shown;
    };
    // The cases share one save file and build on each other: 9 is below the limit, 10 shows the
    // prompt and stores that it was shown, and so the next 10 stays quiet. The two debug cases
    // show it in spite of a count of 0 and of that stored flag.
    for (const Case& c : {Case{9, false, false}, Case{10, false, true}, Case{10, false, false}, Case{0, true, true}, Case{0, true, true}}) {
        SCOPED_TRACE(testing::Message() << c.completed << (c.debug ? " debug" : ""));
        SaveCompleted(c.completed);
        DebugOptions::Current()->SetShowRateUsOnStart(c.debug);
        // Events of the earlier cases are still recorded, so only the increase counts.
        const int before = Count("show_rate_us_main");
        BuildLanding({{GameId::FirstToFive}});
        ASSERT_EQ(Top<RateUsView>() != nullptr, c.shown);
        EXPECT_EQ(Count("show_rate_us_main") - before, c.shown ? 1 : 0);
        EXPECT_EQ(GalleryOn(), !c.shown);
        if (c.shown) {
            EXPECT_TRUE(test->log().Contains(PartyGameViewManager::kPresentingRating));
            const int closes = Count("rate_us_main_close");
            // Closing goes through the popup inside the view, as the player's tap does; this sends
            // the close event and gives the gallery back.
            Top<RateUsView>()->rateUsPopUp->OnClose();
            test->RunFrames(30);
            EXPECT_TRUE(GalleryOn());
            EXPECT_EQ(Count("rate_us_main_close"), closes + 1);
            EXPECT_TRUE(saveFile->Load(PartyGameViewManager::kHasShownAppRatingSurvey, false));
        }
    }
}

TEST_F(PartyGameViewManagerTest, ClosingTheRatingWithoutAStarGivesInputBackAndWithAStarAsksForAnEmailUnlessOnRecord) {
    struct Case {
        int stars;
        bool emailOnRecord;
        bool survey;
    };
    // No star ends the matter, four stars lead to the survey, and five stars with an e-mail on
    // record do not, since there is nothing left to ask.
    for (const Case& c : {Case{0, false, false}, Case{4, false, true}, Case{5, true, false}}) {
        SCOPED_TRACE(c.stars);
        // The case before has stored that the prompt was shown; without this reset it would not
        // open again.
        saveFile->Save(std::string(PartyGameViewManager::kHasShownAppRatingSurvey), false);
        saveFile->Save(std::string(PartyGameViewManager::kHasSubmittedUserEmail), c.emailOnRecord);
        // Twelve is past the limit of ten, so the prompt opens by itself at the start.
        SaveCompleted(12);
        BuildLanding({{GameId::FirstToFive}});
        RateUsView* rating = Top<RateUsView>();
        ASSERT_NE(rating, nullptr);
        rating->rateUsPopUp->OnRatingUpdate(c.stars);
        rating->rateUsPopUp->OnClose();
        test->RunFrames(30);
        EXPECT_TRUE(saveFile->Load(PartyGameViewManager::kHasShownAppRatingSurvey, false));
        // The survey the second case leaves open goes with its scene, so the third case looks at a
        // landing of its own.
        const bool surveyOpen = engine::FindObjectOfType<SurveyManager>() != nullptr;
        EXPECT_EQ(surveyOpen, c.survey);
        EXPECT_EQ(GalleryOn(), !c.survey);
    }
}

TEST_F(PartyGameViewManagerTest, EveryTileKindIsRouted) {
    struct Case {
        const char* name;
        LandingTile tile;
        bool cameraAsked;
        bool opensManager;
        bool party;
        int rounds;
        const char* type;
    };
    // In order: tile, whether the camera is asked for, whether a game opens, whether it is a party
    // match, and its rounds. The collection opens without the camera, and 0 rounds stands where no
    // party config is looked at.
    for (const Case& c : {Case{"quick match", {GameId::FirstToFive}, true, true, true, 7, "quick_match"},
                          Case{"demo", {GameId::QuickDemo}, true, true, true, 3, "demo"},
                          Case{"collection", {GameId::MiniGameCollection}, false, true, false, 0, "mini_game_collection"},
                          Case{"game of the day", {GameId::GameOfTheDay}, true, true, false, 0, "game_of_the_day"},
                          Case{"no manager", {GameId::FirstToFive, false, false}, false, false, false, 0, ""}}) {
        SCOPED_TRACE(c.name);
        // Marks the TV setup as known, so the demo's hint does not come between the tap and the
        // game.
        saveFile->Save(std::string(PartyGameViewManager::kHasShownTVOnboarding), true);
        // With the records emptied for each case, the counts below can be compared with plain
        // numbers.
        product->ClearRecords();
        platform->requests.clear();
        BuildLanding({c.tile});
        TapTile(0);
        EXPECT_EQ(!platform->requests.empty(), c.cameraAsked);
        TestMetaGame* game = Running();
        ASSERT_EQ(game != nullptr, c.opensManager);
        // The view is recorded for the tap itself, so it is expected even for the tile that opens
        // nothing.
        EXPECT_EQ(Count("view_metagame"), 1);
        if (!c.opensManager) {
            EXPECT_TRUE(GalleryOn());
            continue;
        }
        EXPECT_FALSE(GalleryOn());
        // From here on the wiring is checked: the game must know its tile, the gallery and the
        // landing, which it needs to report back or ask for a rematch.
        EXPECT_EQ(game->tile.get(), view->GetTileAndCache(0));
        EXPECT_EQ(game->metaGameListview.get(), view);
        EXPECT_EQ(game->presenter.get(), landing);
        EXPECT_EQ(game->metaGameRecordingManager.get(), c.party ? recorder : nullptr) << "only a party match records";
        // The quick match keeps the 7 from the template, while the demo shows 3, which only the
        // landing can have written.
        if (c.party) EXPECT_EQ(game->config.numberOfRounds, c.rounds);
        ASSERT_EQ(Count("start_metagame"), 1);
        EXPECT_EQ(PartyMetagameAnalyticsTracker::Instance()->metagameType(),
                  MetagameTypeExtensions::GetMetagameTypeFromGameId(c.tile.game));
    }
}

// The game-of-the-day tile opens its details popup with the day's game; only its Start opens the
// game, its close gives the gallery back.
TEST_F(PartyGameViewManagerTest, TheGameOfTheDayTileShowsTheDaysGameInItsPopupBeforeStarting) {
    // Rules out the TV hint, so the popup is the only thing that can stand between the tile and
    // the game.
    saveFile->Save(std::string(PartyGameViewManager::kHasShownTVOnboarding), true);
    std::shared_ptr<ActivityBase> daily = ActivityBaseLoader::Load(GameId::EggDrop);
    ASSERT_TRUE(daily);
    LandingTile tile{GameId::GameOfTheDay};
    // The app's own popup is used here, because its label and emblem wiring is part of what is
    // checked.
    tile.popupTemplate = PartyLandingScene::GameOfTheDayPopupTemplate();
    tile.gameForToday = daily;
    BuildLanding({tile});

    TapTile(0);
    auto* popup = Top<GameOfTheDayDetailsView>();
    ASSERT_NE(popup, nullptr) << "the tile opens its popup, not the game";
    EXPECT_EQ(Running(), nullptr);
    EXPECT_TRUE(platform->requests.empty()) << "no camera request before Start";
    // Compares shared pointers: the popup must show the very activity held by the tile's loader,
    // not another one with the same id.
    EXPECT_EQ(popup->game, daily);
    ASSERT_TRUE(popup->gameNameLabel);
    EXPECT_EQ(popup->gameNameLabel->text(), daily->name());
    EXPECT_FALSE(popup->gameNameLabel->text().empty());

    // Closes first and opens again later, which also shows that a cancelled popup leaves the tile
    // usable.
    popup->TapCloseButton();
    test->RunFrames(30);
    EXPECT_EQ(Top<GameOfTheDayDetailsView>(), nullptr);
    EXPECT_EQ(Running(), nullptr);
    EXPECT_TRUE(GalleryOn());

    // The first popup is closed, so its pointer is fetched again rather than reused.
    TapTile(0);
    popup = Top<GameOfTheDayDetailsView>();
    ASSERT_NE(popup, nullptr);
    popup->TapStartButton();
    test->RunFrames(30);
    // The request list was still empty while the popup was open, so this entry can only stem from
    // Start or what follows it.
    EXPECT_FALSE(platform->requests.empty()) << "Start asks for the camera";
    TestMetaGame* game = Running();
    ASSERT_NE(game, nullptr) << "Start opens the game of the day";
    EXPECT_EQ(game->tile.get(), view->GetTileAndCache(0));
    EXPECT_EQ(Top<GameOfTheDayDetailsView>(), nullptr);
}

TEST_F(PartyGameViewManagerTest, TheComingSoonTileNeverAsksForTheCameraAndEndsOnTheThankYouAfterAnEmail) {
    BuildLanding({{GameId::Placeholder}});
    // The tap leads to the survey instead of a game, which is why no camera is needed.
    TapTile(0);
    EXPECT_TRUE(platform->requests.empty());
    EXPECT_EQ(Running(), nullptr);
    auto* survey = engine::FindObjectOfType<SurveyManager>();
    ASSERT_NE(survey, nullptr);
    EXPECT_FALSE(GalleryOn());
    auto* question = survey->gameObject().GetComponentInChildren<TextInputQuestion>(true);
    ASSERT_NE(question, nullptr);
    question->inputText = "kim@example.com";
    // The answer comes before the completion: the landing has to hold an e-mail when the survey
    // ends, or it starts a new survey instead of showing the thanks, as the next test shows.
    survey->onAnswerQuestion.Invoke(*question);
    survey->onCompleteSurvey.Invoke();
    test->RunFrames(30);
    EXPECT_TRUE(saveFile->Load(PartyGameViewManager::kHasSubmittedUserEmail, false));
    ASSERT_EQ(Events("email_registration").size(), 1u);
    // The source tells this registration from one that follows a rating.
    EXPECT_EQ(Events("email_registration")[0]["source"], "coming_soon_tile");
    auto* thanks = Top<BetaEmailSurveySubmittedView>();
    ASSERT_NE(thanks, nullptr) << "a completed survey with an e-mail ends on the thank-you screen";
    thanks->DidTapBackButton();
    test->RunFrames(30);
    EXPECT_TRUE(GalleryOn());
    // The address is now on record, so this second tap takes the short way without a survey.
    TapTile(0);
    EXPECT_NE(Top<BetaEmailSurveySubmittedView>(), nullptr) << "with an e-mail on record the tap goes straight to the thanks";
}

TEST_F(PartyGameViewManagerTest, ASurveyCompletedWithoutAnEmailStartsAgainAndSkippingGivesTheGalleryBack) {
    BuildLanding({{GameId::Placeholder}});
    TapTile(0);
    auto* first = engine::FindObjectOfType<SurveyManager>();
    ASSERT_NE(first, nullptr);
    // Completes without any answer given.
    first->onCompleteSurvey.Invoke();
    test->RunFrames(2);
    std::vector<SurveyManager*> surveys = engine::FindObjectsOfType<SurveyManager>();
    // After two frames the first survey is still in the scene beside the new one, hence two. The
    // last in the list is taken as the new one.
    EXPECT_EQ(surveys.size(), 2u) << "a new survey starts at once";
    surveys.back()->onSkipSurvey.Invoke();
    // Checked without running a frame, so the gallery must come back within the skip call itself.
    EXPECT_TRUE(GalleryOn());
}

TEST_F(PartyGameViewManagerTest, CameraDeniedShowsTheAlertKeepsTheGalleryAndAsksAgainAtTheNextTap) {
    // Answers are used up in order: the first request is denied, the second granted.
    platform->answers[PermissionsManager::kCameraPermission] = {Answer::Deny, Answer::Grant};
    BuildLanding({{GameId::GameOfTheDay}});
    TapTile(0);
    EXPECT_TRUE(test->log().Contains(PartyGameViewManager::kCameraDenied));
    EXPECT_EQ(Running(), nullptr);
    EXPECT_TRUE(GalleryOn());
    // A refusal must not be counted as a start, though the tap itself has happened.
    EXPECT_EQ(Count("start_metagame"), 0);
    ASSERT_NE(Top<AlertDialogView>(), nullptr) << "the camera-permission alert";
    // The alert lies over the gallery and is closed before the next tap.
    landing->CloseTopView(false).Forget("close alert");
    test->RunFrames(5);
    TapTile(0);
    // Two requests in all, one for each tap: the refusal is not remembered as final.
    EXPECT_EQ(platform->requests.size(), 2u);
    EXPECT_NE(Running(), nullptr);
}

TEST_F(PartyGameViewManagerTest, TheDemoHintOffersItsThreeWays) {
    struct Case {
        const char* button;
        bool hintNextTime;
    };
    // Ignoring leaves the hint for the next time; suppressing it or reading the instructions
    // settles it for good.
    for (const Case& c : {Case{"ignore", true}, Case{"dont", false}, Case{"learn", false}}) {
        SCOPED_TRACE(c.button);
        // Reset for each case, because a case that settles the hint stores it. With one display
        // and hints offered by the fixture, the saved flag alone decides.
        saveFile->Save(std::string(PartyGameViewManager::kHasShownTVOnboarding), false);
        BuildLanding({{GameId::QuickDemo}});
        TapTile(0);
        auto* hint = Top<DemoTVSetupInstructorView>();
        ASSERT_NE(hint, nullptr);
        EXPECT_FALSE(GalleryOn());
        EXPECT_EQ(Running(), nullptr);
        if (std::string(c.button) == "ignore") hint->TapIgnoreButton();
        else if (std::string(c.button) == "dont") hint->TapSuppressMessage();
        else {
            // The long way: the hint gives way to the instructions. Opened from here they have
            // only a confirm button, since confirming goes on to the demo; from the settings they
            // have only a close button.
            hint->TapLearnMoreButton();
            test->RunFrames(30);
            auto* instructions = Top<MobileTVSetupOnboardingView>();
            ASSERT_NE(instructions, nullptr);
            EXPECT_TRUE(instructions->confirmButton->activeSelf());
            EXPECT_FALSE(instructions->closeButton->activeSelf());
            instructions->TapConfirmButton();
        }
        test->RunFrames(30);
        TestMetaGame* demo = Running();
        ASSERT_NE(demo, nullptr) << "the demo starts";
        // The demo's 3 rounds must be set on each of the three ways, not just on a direct start.
        EXPECT_EQ(demo->config.numberOfRounds, 3);
        // Leaving the demo gives the gallery back, so the same tile can be tapped a second time on
        // the same landing.
        demo->Exit();
        test->RunFrames(30);
        TapTile(0);
        EXPECT_EQ(Top<DemoTVSetupInstructorView>() != nullptr, c.hintNextTime);
    }
}

TEST_F(PartyGameViewManagerTest, TwoDisplaysOrTheNoPromptsSwitchOrABuildWithoutHintsStartTheDemoAtOnce) {
    struct Case {
        const char* name;
        int displays;
        bool noPrompts;
        bool offersHint;
    };
    // Each case removes exactly one condition for the hint and leaves the other two in its favour.
    for (const Case& c : {Case{"two displays", 2, false, true}, Case{"no prompts", 1, true, true}, Case{"no hint here", 1, false, false}}) {
        SCOPED_TRACE(c.name);
        saveFile->Save(std::string(PartyGameViewManager::kHasShownTVOnboarding), false);
        displays = c.displays;
        // The configuration is one shared instance, so a value set here outlasts the case. The
        // last entry of the list has false and so leaves the prompts switched on.
        GlobalConfig::instance().hideAllOnboardingPrompts = c.noPrompts;
        BuildLanding({{GameId::QuickDemo}}, [&](PartyGameViewManager& m) { m.offersTVSetupHint = c.offersHint; });
        TapTile(0);
        EXPECT_EQ(Top<DemoTVSetupInstructorView>(), nullptr);
        EXPECT_NE(Running(), nullptr);
        // Only the second display settles the hint for good. In the other two cases it is merely
        // left out, and the flag stays false so that it can still appear later.
        EXPECT_EQ(saveFile->Load(PartyGameViewManager::kHasShownTVOnboarding, false), c.displays > 1);
    }
}

TEST_F(PartyGameViewManagerTest, ALeavingMetaGameIsDestroyedGivesInputBackAndRunsTheRatingCheck) {
    BuildLanding({{GameId::MiniGameCollection}});
    TapTile(0);
    TestMetaGame* game = Running();
    ASSERT_NE(game, nullptr);
    // A Ref rather than the plain pointer, because only the Ref can be asked after the object is
    // destroyed.
    engine::Ref<TestMetaGame> ref(game);
    // Saved once the game runs: the check at the start has seen a lower count and stayed quiet, so
    // the prompt found below must come from the exit.
    SaveCompleted(10);
    game->Exit();
    test->RunFrames(5);
    EXPECT_FALSE(ref) << "the landing destroys the manager";
    EXPECT_NE(Top<RateUsView>(), nullptr) << "an exit runs the rating check";
}

TEST_F(PartyGameViewManagerTest, ARematchOpensANewManagerForTheSameTileAndClearsTheFlag) {
    BuildLanding({{GameId::FirstToFive}});
    TapTile(0);
    TestMetaGame* first = Running();
    ASSERT_NE(first, nullptr);
    // Taken before the rematch; `first` itself must not be touched after the frames below, as its
    // object is gone.
    engine::Ref<TestMetaGame> old(first);
    first->Rematch();
    test->RunFrames(10);
    EXPECT_FALSE(old);
    TestMetaGame* second = Running();
    ASSERT_NE(second, nullptr);
    // The tile is handed on through the restart, so the new game belongs to the one that was
    // tapped.
    EXPECT_EQ(second->tile.get(), view->GetTileAndCache(0));
    // A rematch counts as a start of its own.
    EXPECT_EQ(Count("start_metagame"), 2);
    EXPECT_FALSE(view->isRematching);
    EXPECT_FALSE(GalleryOn()) << "the new match runs";
}

TEST_F(PartyGameViewManagerTest, TheDebugPanelHoldsTheGalleryAndGivesBackWhatItHad) {
    BuildLanding({{GameId::MiniGameCollection}});
    landing->OnDebugPanelVisibilityChanged(true);
    EXPECT_FALSE(GalleryOn());
    // Hiding the panel restores the state found when it was shown. The gallery was on here, so it
    // comes back on; further down a game already holds it, and it stays off.
    landing->OnDebugPanelVisibilityChanged(false);
    EXPECT_TRUE(GalleryOn());
    TapTile(0);
    ASSERT_NE(Running(), nullptr);
    landing->OnDebugPanelVisibilityChanged(true);
    landing->OnDebugPanelVisibilityChanged(false);
    EXPECT_FALSE(GalleryOn()) << "a running meta game keeps the gallery off";
}

TEST_F(PartyGameViewManagerTest, EveryScreenSwitchesTheGalleryOffWhileOpenAndOnWhenClosed) {
    // The first tile has the plain popup. Each step below ends with the gallery on again, so the
    // next one starts from the same state.
    BuildLanding({{GameId::FirstToFive, true}, {GameId::MiniGameCollection}});
    // The details popup.
    TapTile(0);
    auto* details = Top<BaseMetaGameDetailsView>();
    ASSERT_NE(details, nullptr);
    EXPECT_FALSE(GalleryOn());
    EXPECT_EQ(Running(), nullptr) << "the popup comes before the hand-over";
    // Closing without Start opens no game and ends the gallery's pause.
    details->TapCloseButton();
    test->RunFrames(30);
    EXPECT_TRUE(GalleryOn());
    // Settings, then the language screen from it.
    view->OnTapSettings();
    test->RunFrames(30);
    auto* settings = Top<PartySettingsView>();
    ASSERT_NE(settings, nullptr);
    EXPECT_FALSE(GalleryOn());
    // The screen carries both layouts, and just one of them may be visible.
    EXPECT_TRUE(settings->mobileSettingsPopup->activeSelf());
    EXPECT_FALSE(settings->desktopSettingsPopup->activeSelf());
    EXPECT_EQ(Count("visit_settings_screen"), 1);
    settings->TapLanguage();
    test->RunFrames(30);
    auto* language = Top<LanguageSelectionView>();
    ASSERT_NE(language, nullptr);
    EXPECT_FALSE(GalleryOn());
    language->OnTapClose();
    test->RunFrames(30);
    EXPECT_TRUE(GalleryOn());
    // One view is left, the gallery: the settings must have gone when the language screen opened,
    // or they would still lie beneath it.
    EXPECT_EQ(landing->viewStack.size(), 1u);
    // Settings, then the TV instructions from it: only the close button.
    view->OnTapSettings();
    test->RunFrames(30);
    Top<PartySettingsView>()->TapTVSetupEducation();
    test->RunFrames(30);
    auto* instructions = Top<MobileTVSetupOnboardingView>();
    ASSERT_NE(instructions, nullptr);
    // The counterpart to the way through the demo hint: there is nothing to confirm here, only a
    // screen to leave.
    EXPECT_FALSE(instructions->confirmButton->activeSelf());
    EXPECT_TRUE(instructions->closeButton->activeSelf());
    EXPECT_FALSE(GalleryOn());
    instructions->TapCloseButton();
    test->RunFrames(30);
    EXPECT_TRUE(GalleryOn());
    // One visit to the instructions, from opening to closing, sends two of these events.
    EXPECT_EQ(Events("tv_setup_optimal_setup_education").size(), 2u);
    // The popup's start hands over.
    TapTile(0);
    // The last step ends with the gallery off, because now a game holds it.
    Top<BaseMetaGameDetailsView>()->TapStartButton();
    test->RunFrames(30);
    EXPECT_NE(Running(), nullptr);
    EXPECT_FALSE(GalleryOn());
}

TEST_F(PartyGameViewManagerTest, EscapeClosesTheSettingsAndTheTVSetupButNotTheLanding) {
    BuildLanding({{GameId::FirstToFive}});
    // With only the gallery on the stack the key must do nothing; closing it would leave the
    // landing empty.
    test->PressKey(engine::KeyCode::Escape);
    test->RunFrames(30);
    EXPECT_EQ(landing->viewStack.size(), 1u) << "the gallery stays";
    EXPECT_TRUE(GalleryOn());
    view->OnTapSettings();
    test->RunFrames(30);
    ASSERT_NE(Top<PartySettingsView>(), nullptr);
    test->PressKey(engine::KeyCode::Escape);
    test->RunFrames(30);
    EXPECT_EQ(Top<PartySettingsView>(), nullptr);
    EXPECT_EQ(landing->viewStack.size(), 1u);
    EXPECT_TRUE(GalleryOn());
    // The TV setup opened from the settings closes the same way.
    view->OnTapSettings();
    test->RunFrames(30);
    Top<PartySettingsView>()->TapTVSetupEducation();
    test->RunFrames(30);
    ASSERT_NE(Top<MobileTVSetupOnboardingView>(), nullptr);
    test->PressKey(engine::KeyCode::Escape);
    test->RunFrames(30);
    EXPECT_EQ(Top<MobileTVSetupOnboardingView>(), nullptr);
    // One Escape takes the player from the TV setup to the gallery, not to the settings they came
    // through.
    EXPECT_EQ(landing->viewStack.size(), 1u);
    EXPECT_TRUE(GalleryOn());
}

TEST_F(PartyGameViewManagerTest, QuitSendsItsEventBeforeTheAppQuits) {
    BuildLanding({{GameId::FirstToFive}});
    view->OnTapSettings();
    test->RunFrames(30);
    ASSERT_FALSE(test->engine().quitRequested());
    Top<PartySettingsView>()->TapQuitButton();
    // No frame runs between the tap and these checks, so both the event and the quit request have
    // to happen inside TapQuitButton. An event left for a later frame could be lost with the app.
    EXPECT_EQ(Count("settings_tap_quit"), 1);
    EXPECT_TRUE(test->engine().quitRequested());
}

}  // namespace

namespace {

// The match tiles offer only the games the app names (every playable one when it names none); the
// collection keeps every playable game; a name this build cannot play is left out and logged.
TEST_F(PartyGameViewManagerTest, TheMatchTilesOfferOnlyTheNamedGames) {
    for (GameId id : {GameId::RezOzovida, GameId::NailedIt}) {
        const std::string scene = ActivityBaseLoader::Load(id)->sceneName;
        // A game counts as playable when its scene is registered, so an empty scene is enough. The
        // registry is shared with other tests, hence the check before.
        if (!engine::SceneManager::IsRegistered(scene)) engine::SceneManager::RegisterScene(scene, [](engine::Scene&) {});
    }
    PartyLandingContent content;
    for (GameId id : {GameId::FirstToFive, GameId::QuickDemo, GameId::MiniGameCollection})
        content.viewManagers[id] = MetaGameTemplate(true);
    // Instantiates the tile's recipe, since the list of games exists only on the built component,
    // and destroys the object again. `content` is captured by reference, so the change of
    // `matchGames` below is seen. Sorting makes the result independent of the order in which the
    // games are added.
    auto offered = [&](GameId tileGame) {
        std::vector<GameId> ids;
        for (const auto& recipe : PartyLandingScene::Tiles(content)) {
            if (recipe.game != tileGame) continue;
            engine::GameObject& object = engine::Instantiate(recipe.tile);
            for (const auto& game : object.GetComponent<PartyMetaGameTile>()->miniGames) ids.push_back(game->id);
            engine::Destroy(&object);
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    const std::vector<GameId> both = {GameId::RezOzovida, GameId::NailedIt};
    auto contains = [](const std::vector<GameId>& list, GameId id) { return std::find(list.begin(), list.end(), id) != list.end(); };
    // Asks for membership, not equality: other tests in the same process may have registered
    // further playable games.
    for (GameId id : both) EXPECT_TRUE(contains(offered(GameId::FirstToFive), id)) << "every playable game by default";

    // RezOzovida has a registered scene and is kept, while CopyCat has none and drops out. Both
    // match tiles are therefore left with exactly one game, which allows the comparison with a
    // full list.
    content.matchGames = {GameId::RezOzovida, GameId::CopyCat};
    EXPECT_EQ(offered(GameId::FirstToFive), std::vector<GameId>{GameId::RezOzovida});
    EXPECT_EQ(offered(GameId::QuickDemo), std::vector<GameId>{GameId::RezOzovida});
    // NailedIt is not among the named games but must still be in the collection, which shows that
    // the naming limits the match tiles alone.
    for (GameId id : both) EXPECT_TRUE(contains(offered(GameId::MiniGameCollection), id)) << "the collection keeps them all";
    EXPECT_TRUE(test->log().Contains("PartyLanding: the match game CopyCat is not playable in this build"));
}

}  // namespace
