/*
 * Runs the game-of-the-day flow end to end against a real engine loop with local scene content.
 * SetUp builds a small landing scene with an event system, a landing with an open gallery, an
 * analytics tracker and a tile. Each test then calls Open to choose today's game and start the
 * manager, and drives frames until allViewsAreClosed raises the closed counter. The outcome is
 * read from three places: the recorded end_metagame event, the active flags of the landing and
 * event system, and the log or content records.
 */
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "foundation/devtools/DebugOptions.h"
#include "gameruntime/core/FixtureMiniGameScene.h"
#include "gameruntime/core/PartyGameCore.h"
#include "gameruntime/testing/RecordingSessionGateway.h"
#include "landing/analytics/PartyMetagameAnalyticsTracker.h"
#include "landing/gallery/PartyMetaGameTile.h"
#include "landing/gallery/TimeLimitedGameLoader.h"
#include "landing/loading/AddressableSceneLoader.h"
#include "landing/partymatch/tests/LocalSceneContent.h"
#include "landing/standalone/GameOfTheDayViewManager.h"
#include "landing/testing/LandingServicesFixture.h"
#include "media/sessionfiles/SessionFileManager.h"

#include <gtest/gtest.h>

namespace Fizzmoor::Common {
namespace {

class GameOfTheDayViewManagerTest : public LandingServicesFixture {
protected:
    // The base SetUp has to come first, because it creates both the scratch folder and the test
    // engine that the following lines use.
    void SetUp() override {
        LandingServicesFixture::SetUp();
        SessionGateway::SetCurrent(std::make_shared<RecordingSessionGateway>());
        SessionFileManager::SetRootFolder(folder / "sessions");
        FixtureMiniGameScene::Register();
        // Maps the content name that Game() puts in sceneName to the scene registered one line
        // above, so loading "FixtureMiniGame" ends in the fixture's own scene.
        content = std::make_shared<testing::LocalSceneContent>(
            *test, std::map<std::string, std::string>{{"FixtureMiniGame", FixtureMiniGameScene::kSceneName}}, folder / "content");
        ISceneContentSystem::SetCurrent(content);
        AddressableSceneLoader::ResetLoadSceneState();
        DebugOptions::CreateCurrent();
        test->LoadScene([&](engine::Scene& scene) {
            events = &scene.CreateGameObject("EventSystem").AddComponent<engine::ui::EventSystem>();
            engine::GameObject& landingObject = scene.CreateGameObject("Landing");
            landing = &landingObject.AddComponent<ViewManager>();
            landing->eventSystem = events;
            engine::GameObject& galleryObject = engine::GameObject::Create("Gallery", &landingObject);
            galleryObject.AddComponent<engine::ui::Canvas>();
            galleryObject.AddComponent<engine::ui::CanvasGroup>();
            gallery = &galleryObject.AddComponent<View>();
            // The fixture keeps a raw pointer to this view for the whole test, so closing the view
            // must not destroy it.
            gallery->destroyWhenClosed = false;
            tracker = &scene.CreateGameObject("Tracker").AddComponent<PartyMetagameAnalyticsTracker>();
            engine::GameObject& tileObject = scene.CreateGameObject("GameOfTheDayTile");
            tile = &tileObject.AddComponent<PartyMetaGameTile>();
            // The tile carries its own activity with the id GameOfTheDay, separate from the game
            // that Open hands to the loader. The quit reason is expected to name this one.
            tile->game = std::make_shared<ActivityBase>();
            tile->game->id = GameId::GameOfTheDay;
            tile->timeLimitedGameLoader = &tileObject.AddComponent<TimeLimitedGameLoader>();
        });
        test->RunFrames(1);
        landing->OpenView(gallery, false).Forget("gallery");
        test->RunFrames(1);
    }
    // Undoes SetUp while the engine still exists: scenes are unloaded through test, which the base
    // TearDown destroys. The base call therefore stays last; it also deletes the folder holding
    // the sessions and content.
    void TearDown() override {
        ISceneContentSystem::SetCurrent(nullptr);
        test->scenes().UnloadAll();
        AddressableSceneLoader::ResetLoadSceneState();
        DebugOptions::DestroyCurrent();
        SessionGateway::SetCurrent(nullptr);
        SessionFileManager::SetRootFolder(std::nullopt);
        LandingServicesFixture::TearDown();
    }
    // Starts the flow with the given game, or with none when today is null. The loader gets its
    // game before the manager is opened, and the tile, tracker and subscription are set without
    // running a frame in between, so they are in place for the frames that RunUntil drives
    // afterwards.
    void Open(std::shared_ptr<ActivityBase> today) {
        tile->timeLimitedGameLoader->gameForToday = std::move(today);
        managerTemplate = GameOfTheDayViewManager::Template();
        manager = landing->OpenViewManager<GameOfTheDayViewManager>(managerTemplate);
        manager->tile = tile;
        tracker->InitTrackingValuesForType(MetagameType::GameOfTheDay);
        tracker->TrackStartMetagame(MetagameType::GameOfTheDay);
        manager->allViewsAreClosed.Subscribe([this](const EmptyMessage&) { ++closed; });
    }
    static std::shared_ptr<ActivityBase> Game() {
        auto game = std::make_shared<ActivityBase>();
        game->id = GameId::RezOzovida;
        game->sceneName = "FixtureMiniGame";
        return game;
    }
    // The limit is simulated time, converted to frames of 1/30 second: the default 60 seconds
    // allow 1800 frames, and 2.0 seconds allow 60.
    bool RunUntil(const std::function<bool()>& done, double seconds = 60.0) {
        return test->RunUntil(done, static_cast<int>(seconds * 30), 1.0 / 30.0);
    }
    // Looks the core up afresh on each call, since it comes and goes with the game's scene.
    // Returns null both when there is no core and when it is in another state, so it can serve as
    // a RunUntil condition.
    PartyGameCore* Core(GameState state) const {
        auto* core = engine::FindObjectOfType<PartyGameCore>();
        return core && core->state.Value() == state ? core : nullptr;
    }
    // Takes the latest end_metagame event; an empty string means that no such event was recorded
    // or that it had no reason.
    std::string EndReason() const {
        auto ends = Events("end_metagame");
        return ends.empty() ? std::string() : ends.back().value("gameEndedReason", std::string());
    }

    std::shared_ptr<testing::LocalSceneContent> content;
    engine::ui::EventSystem* events = nullptr;
    ViewManager* landing = nullptr;
    View* gallery = nullptr;
    PartyMetagameAnalyticsTracker* tracker = nullptr;
    PartyMetaGameTile* tile = nullptr;
    engine::Prefab managerTemplate;
    GameOfTheDayViewManager* manager = nullptr;
    int closed = 0;
};

TEST_F(GameOfTheDayViewManagerTest, StoppedGameEndsAsQuitOfTheGameOfTheDay) {
    Open(Game());
    // This has to be an ASSERT: the test dereferences the result of Core(Playing) a few lines
    // below.
    ASSERT_TRUE(RunUntil([&] { return Core(GameState::Playing) != nullptr; }));
    EXPECT_FALSE(landing->gameObject().activeSelf()) << "the landing is off while the game runs";
    EXPECT_FALSE(events->gameObject().activeSelf());
    Core(GameState::Playing)->StopGame(true);
    ASSERT_TRUE(RunUntil([&] { return closed > 0; }));
    EXPECT_EQ(EndReason(), "user_quit_GameOfTheDay") << "the tile's game, not the mini-game played";
    EXPECT_TRUE(landing->gameObject().activeSelf());
    EXPECT_TRUE(events->gameObject().activeSelf());
    // The views report closed before the unloading is checked, so two more frames are run first.
    test->RunFrames(2);
    EXPECT_EQ(engine::FindObjectOfType<PartyGameCore>(true), nullptr) << "the game's scene is unloaded";
}

TEST_F(GameOfTheDayViewManagerTest, GamePlayedToItsEndCompletesTheRecord) {
    DebugOptions::Current()->SetFastGames(true);  // a five-second game
    Open(Game());
    ASSERT_TRUE(RunUntil([&] { return closed > 0; }));
    EXPECT_EQ(EndReason(), GameOfTheDayViewManager::kMetagameCompleted);
    EXPECT_TRUE(landing->gameObject().activeSelf());
}

TEST_F(GameOfTheDayViewManagerTest, NoGameForTodayGoesBackToTheLandingAtOnce) {
    Open(nullptr);
    // A short limit of 60 frames, because no game has to be loaded or played here.
    ASSERT_TRUE(RunUntil([&] { return closed > 0; }, 2.0));
    EXPECT_TRUE(test->log().Contains(GameOfTheDayViewManager::kNoGameError));
    EXPECT_EQ(EndReason(), "user_quit_GameOfTheDay");
    EXPECT_TRUE(landing->gameObject().activeSelf());
    // Without a game no scene may be requested from the content system at all.
    EXPECT_EQ(content->loads.size(), 0u);
}

}  // namespace
}  // namespace Fizzmoor::Common
