/*
 * Runs the collection inside the drawn landing, from the tap on its tile through the camera
 * request and the game to the return or the exit. The fixture replaces the services around it: a
 * scripted permission platform gives the camera answers, and a local content system maps game
 * names to scenes and counts loads and unloads. The tests wait on conditions in simulated time,
 * mostly that a game has been handed over or that the list is back. The order in SetUp matters,
 * because scenes, content and permissions must exist before the landing is built.
 */
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Pointer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiSystem.h"
#include "foundation/devtools/DebugOptions.h"
#include "foundation/storage/SaveFileWrapper.h"
#include "foundation/views/AlertDialogView.h"
#include "gameruntime/core/FixtureMiniGameScene.h"
#include "gameruntime/core/PartyGameCore.h"
#include "gameruntime/testing/RecordingSessionGateway.h"
#include "landing/analytics/PartyMetagameAnalyticsTracker.h"
#include "landing/collection/MiniGameCollectionArt.h"
#include "landing/collection/MiniGameCollectionViewManager.h"
#include "landing/landingview/PartyGameViewManager.h"
#include "landing/landingview/PartyLandingScene.h"
#include "landing/loading/AddressableSceneLoader.h"
#include "landing/partymatch/tests/LocalSceneContent.h"
#include "landing/standalone/StandaloneGameHandOff.h"
#include "landing/testing/LandingServicesFixture.h"
#include "media/recordingcontrol/SceneRecordingManager.h"
#include "media/sessionfiles/SessionFileManager.h"
#include "platform/permissions/ScriptedPermissionPlatform.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Fizzmoor::Common {
namespace {

using Answer = platform::ScriptedPermissionPlatform::Answer;

// The drawn landing with the collection tile routed to the collection, which lists two games that
// both load the fixture mini-game through a local content system.
class MiniGameCollectionTest : public LandingServicesFixture {
protected:
    // The tile's index in the gallery, as passed to ShowItem.
    static constexpr int kCollectionTile = 2;
    static constexpr const char* kRecordedGame = "CollectionRecordedGame";
    static constexpr const char* kEmptyScene = "CollectionEmptyScene";

    // Puts the replaced services in place first, then registers the scenes, and loads the landing
    // last, since the landing and the collection use those services once they run.
    void SetUp() override {
        LandingServicesFixture::SetUp();
        LocalPersistence::SaveFileWrapper::InitValues();
        SessionGateway::SetCurrent(std::make_shared<RecordingSessionGateway>());
        SessionFileManager::SetRootFolder(folder / "sessions");
        // Comes before the recorded game below, which builds on the same fixture scene.
        FixtureMiniGameScene::Register();
        // Three of the build's games: two play the fixture game, one has a scene without a game in it.
        for (const char* name : {"RezOzovida", "EggDrop", "VadoZedo"}) {
            // The names are registered with empty builders because the content system below maps
            // them to other scenes. The check skips names that are already registered, as after an
            // earlier test.
            if (!engine::SceneManager::IsRegistered(name)) engine::SceneManager::RegisterScene(name, [](engine::Scene&) {});
        }
        if (!engine::SceneManager::IsRegistered(kEmptyScene)) {
            // One object and no game core, so the scene loads correctly and yet offers no game to
            // start.
            engine::SceneManager::RegisterScene(kEmptyScene, [](engine::Scene& scene) { scene.CreateGameObject("Nothing"); });
        }
        // RezOzovida records the screen unless told otherwise.
        engine::SceneManager::RegisterScene(kRecordedGame, [](engine::Scene& scene) {
            FixtureMiniGameScene::Build(scene);
            auto& recorder = scene.CreateGameObject("Recorder").AddComponent<SceneRecordingManager>();
            // Starts as true, so that a false value seen later proves that the collection's start
            // switched it off.
            recorder.enableScreenRecording = true;
            if (auto* core = engine::FindObjectOfType<PartyGameCore>(true)) core->recordingManager = &recorder;
        });
        // Maps the three game names to scenes: EggDrop to the plain fixture game, RezOzovida to
        // the one with a recorder, VadoZedo to the one without a game.
        content = std::make_shared<testing::LocalSceneContent>(
            *test,
            std::map<std::string, std::string>{{"EggDrop", FixtureMiniGameScene::kSceneName},
                                               {"RezOzovida", kRecordedGame},
                                               {"VadoZedo", kEmptyScene}},
            folder / "content");
        ISceneContentSystem::SetCurrent(content);
        // Clears load state that an earlier test may have left in the loader. TearDown does the
        // same for the next one.
        AddressableSceneLoader::ResetLoadSceneState();
        DebugOptions::CreateCurrent();
        platform = std::make_shared<platform::ScriptedPermissionPlatform>();
        permissions = std::make_unique<PermissionsManager>(platform);
        engine::ui::UiSystem::SetScreenSize({1280.0f, 720.0f});
        PartyLandingContent routes;
        // Routes the collection tile to the drawn collection manager, which the landing then
        // creates when the tile is tapped.
        routes.viewManagers[GameId::MiniGameCollection] = MiniGameCollectionArt::Manager();
        test->LoadScene([routes](engine::Scene& scene) {
            // Created ahead of the landing, so the tracker is there when the first meta game
            // starts its record.
            scene.CreateGameObject("Trackers").AddComponent<PartyMetagameAnalyticsTracker>();
            PartyLandingScene::Build(scene, routes);
        });
        // Lets the landing start and show its gallery before the two are looked up.
        test->RunFrames(30);
        landing = engine::FindObjectOfType<PartyGameViewManager>();
        ASSERT_NE(landing, nullptr);
        gallery = landing->metaGameListView.get();
        ASSERT_NE(gallery, nullptr);
    }
    // Unloads the scenes while the permissions manager still exists, because the collection holds
    // a plain pointer to it. The remaining services are cleared afterwards, and the base fixture
    // goes last.
    void TearDown() override {
        ISceneContentSystem::SetCurrent(nullptr);
        test->scenes().UnloadAll();
        AddressableSceneLoader::ResetLoadSceneState();
        DebugOptions::DestroyCurrent();
        permissions.reset();
        SessionGateway::SetCurrent(nullptr);
        SessionFileManager::SetRootFolder(std::nullopt);
        LandingServicesFixture::TearDown();
    }

    // Turns seconds into frames of 1/30 s: the default 30 s is at most 900 frames and 60 s is
    // 1800. The time is simulated, so a long limit does not mean a long wait.
    bool RunUntil(const std::function<bool()>& done, double seconds = 30.0) {
        return test->RunUntil(done, static_cast<int>(seconds * 30), 1.0 / 30.0);
    }
    // Press and release go in separate frames, as a finger would give them.
    void Tap(glm::vec2 point) {
        test->engine().input().pointer().Feed({engine::PointerEvent::Type::Down, point});
        test->RunFrames(1);
        test->engine().input().pointer().Feed({engine::PointerEvent::Type::Up, point});
        test->RunFrames(1);
    }
    // Updates the layout before reading the position, because an entry may have moved since the
    // last frame.
    void Tap(const engine::GameObject& object) {
        engine::ui::UiSystem::UpdateLayout();
        const glm::vec3 p = object.transform().position();
        Tap(glm::vec2{p.x, p.y});
    }
    // Centres the collection tile, taps it and waits for the list.
    void OpenCollection() {
        gallery->galleryManager()->ShowItem(kCollectionTile, true);
        // Waits for the scroll to settle, for at most 120 frames, so the tap lands on the centred
        // tile and not on a moving gallery.
        for (int i = 0; i < 120 && gallery->galleryManager()->isScrollAnimating; ++i) test->RunFrames(1);
        engine::ui::UiSystem::UpdateLayout();
        const glm::vec3 centre = gallery->galleryManager()->transform().position();
        Tap(glm::vec2{centre.x, centre.y});
        // The manager can exist before its list does, so this waits until the list is made and is
        // also the top view. A failure here leaves this helper but not the calling test.
        ASSERT_TRUE(RunUntil([&] {
            collection = engine::FindObjectOfType<MiniGameCollectionViewManager>();
            return collection && collection->selectionView && collection->TopView() == collection->selectionView.get();
        }));
        // Set after the list opens and before a game is picked. Without it the collection would
        // ask the app's own permissions manager and the scripted answers would go unused.
        collection->permissions = permissions.get();
        test->RunFrames(15);
        list = collection->selectionView.get();
    }
    // Finds the entry by game and not by position, so the tests do not depend on the list's order.
    void TapEntry(GameId game) {
        for (const auto& entry : list->miniGameButtons) {
            if (entry->game->id == game) return Tap(entry->gameObject());
        }
        FAIL() << "no entry for " << GameIdMethods::Name(game);
    }
    // Gives the core only while it is in the wanted state, and null both for no game and for
    // another state, so it can serve as a wait condition.
    PartyGameCore* Core(GameState state) const {
        auto* core = engine::FindObjectOfType<PartyGameCore>();
        return core && core->state.Value() == state ? core : nullptr;
    }
    // The game runs and the start is over (a test that ends mid-start leaves its routine suspended).
    bool GameHandedOver() const { return engine::FindObjectOfType<PartyGameCore>() != nullptr && !collection->isAwaitingGameSceneOpen; }
    // Needs the game gone as well as the collection active, since the two do not have to change in
    // the same frame. The flag shows that another pick would be accepted.
    bool BackAtTheList() const {
        return collection && collection->gameObject().activeSelf() && engine::FindObjectOfType<PartyGameCore>(true) == nullptr &&
               !collection->isAwaitingGameSceneOpen;
    }
    // Gives an empty object when nothing has ended, so reading a field yields its default and the
    // comparison fails cleanly.
    nlohmann::ordered_json LastEnd() const {
        auto ends = Events("end_metagame");
        return ends.empty() ? nlohmann::ordered_json::object() : ends.back();
    }
    // The gallery's collider tells whether swipes and taps still reach the landing's gallery.
    bool GalleryOn() const { return gallery->galleryManager()->IsGalleryColliderEnabled(); }
    // Sums the loads over the games, so a load of an unexpected game is counted too.
    int Loads() const {
        int total = 0;
        for (const auto& [key, count] : content->loads) total += count;
        return total;
    }

    std::shared_ptr<testing::LocalSceneContent> content;
    std::shared_ptr<platform::ScriptedPermissionPlatform> platform;
    std::unique_ptr<PermissionsManager> permissions;
    PartyGameViewManager* landing = nullptr;
    MetaGameListView* gallery = nullptr;
    MiniGameCollectionViewManager* collection = nullptr;
    PartyMiniGameSelectionView* list = nullptr;
};

// Opening the collection must stay free of side effects other than its start record.
TEST_F(MiniGameCollectionTest, CollectionTileOpensTheListOfTheBuildsGamesWithoutAskingForTheCamera) {
    OpenCollection();
    ASSERT_NE(list, nullptr);
    std::vector<GameId> listed;
    for (const auto& entry : list->miniGameButtons) listed.push_back(entry->game->id);
    // This differs from the order in which SetUp registers the scenes (RezOzovida, EggDrop,
    // VadoZedo), so the list must do its own sorting.
    EXPECT_EQ(listed, (std::vector<GameId>{GameId::EggDrop, GameId::VadoZedo, GameId::RezOzovida})) << "in identifier order";
    EXPECT_TRUE(platform->requests.empty()) << "the tile asks for nothing";
    EXPECT_FALSE(GalleryOn()) << "no swipe reaches the gallery under the list";
    // Counts as well as reads the event, because a second start record would otherwise go
    // unnoticed.
    EXPECT_EQ(Events("start_metagame").size(), 1u);
    EXPECT_EQ(Events("start_metagame").back().value("metagameType", std::string()), "MiniGameCollection");
}

// Plays two games in one visit, the first stopped and the second played to its end, and checks
// what is switched off, restored and recorded.
TEST_F(MiniGameCollectionTest, PickedGameRunsOnItsOwnAndStoppingItComesBackToTheList) {
    OpenCollection();
    TapEntry(GameId::RezOzovida);
    ASSERT_TRUE(RunUntil([&] { return GameHandedOver(); }));
    // One request, made by the pick, since opening the list made none.
    EXPECT_EQ(platform->requests, std::vector<std::string>{PermissionsManager::kCameraPermission});
    EXPECT_FALSE(collection->gameObject().activeSelf()) << "the collection, the landing and the event system are off";
    EXPECT_FALSE(landing->gameObject().activeSelf());
    EXPECT_FALSE(landing->eventSystem->gameObject().activeSelf());
    auto* core = engine::FindObjectOfType<PartyGameCore>();
    ASSERT_NE(core->recordingManager.get(), nullptr);
    EXPECT_FALSE(core->recordingManager->enableScreenRecording) << "no screen recording of collection games";
    // The core exists before play begins, so this waits for the Playing state, for up to 1800
    // frames of start-up.
    ASSERT_TRUE(RunUntil([&] { return Core(GameState::Playing) != nullptr; }, 60.0));
    // Ends the game early, which the record below must list under quit and not under completed.
    Core(GameState::Playing)->StopGame(true);
    ASSERT_TRUE(RunUntil([&] { return BackAtTheList(); }));
    EXPECT_TRUE(landing->gameObject().activeSelf());
    EXPECT_TRUE(landing->eventSystem->gameObject().activeSelf());
    EXPECT_EQ(collection->TopView(), list);
    // The landing is active again, but its gallery must stay without input while the list lies on
    // top.
    EXPECT_FALSE(GalleryOn()) << "still in the collection";
    // The same record stays open across both games, so the pointer is used again after the second
    // one.
    auto* record = PartyMetagameAnalyticsTracker::Instance()
                       ->GetActiveTracker<PartyMetagameAnalyticsTracker::MiniGameCollectionTrackingValues>();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->quitGameIds, std::vector<GameId>{GameId::RezOzovida}) << "stopped: recorded as quit";
    EXPECT_TRUE(record->completedGameIds.empty());
    // Another game starts normally after the return, and one played to its end counts as completed.
    DebugOptions::Current()->SetFastGames(true);
    TapEntry(GameId::EggDrop);
    ASSERT_TRUE(RunUntil([&] { return GameHandedOver(); }));
    // Nothing stops the game this time. It ends by itself, which is what makes it count as
    // completed.
    ASSERT_TRUE(RunUntil([&] { return BackAtTheList(); }, 60.0));
    EXPECT_EQ(record->completedGameIds, std::vector<GameId>{GameId::EggDrop});
    EXPECT_EQ(content->loads["EggDrop"], 1);
    const auto played = saveFile->Load(LocalPersistence::SaveFileWrapper::kPlayedStandaloneMiniGameDict, std::map<std::string, bool>{});
    // Both games are marked, the stopped one included, because the mark is made at the tap and not
    // at the end of play.
    EXPECT_EQ(played, (std::map<std::string, bool>{{"EggDrop", true}, {"RezOzovida", true}}));
}

// Holds the first start open at the camera request and taps again during that time.
TEST_F(MiniGameCollectionTest, TapsWhileAStartIsUnderWayAreDropped) {
    OpenCollection();
    // A held answer leaves the request pending, which keeps the start under way for as long as the
    // test needs.
    platform->answers[PermissionsManager::kCameraPermission] = {Answer::Held};
    TapEntry(GameId::RezOzovida);
    // Set by the tap itself, before the camera has been answered. This is the flag that makes the
    // next taps do nothing.
    EXPECT_TRUE(collection->isAwaitingGameSceneOpen);
    TapEntry(GameId::EggDrop);
    TapEntry(GameId::RezOzovida);
    EXPECT_EQ(platform->requests.size(), 1u) << "one start at a time";
    // Lets the first start continue. Had the later taps been queued, they would show up in the
    // load counts below.
    platform->AnswerPending(Answer::Grant);
    ASSERT_TRUE(RunUntil([&] { return GameHandedOver(); }));
    // The total covers the EggDrop tap and the next line the repeated tap on RezOzovida.
    EXPECT_EQ(Loads(), 1);
    EXPECT_EQ(content->loads["RezOzovida"], 1);
}

// A refusal ends the start before any content is loaded, and the collection stays usable.
TEST_F(MiniGameCollectionTest, RefusedCameraShowsTheAlertAndKeepsTheList) {
    OpenCollection();
    // A single scripted answer, used up by the first request. The second pick is granted, as in
    // the tests that script no answer.
    platform->answers[PermissionsManager::kCameraPermission] = {Answer::Deny};
    TapEntry(GameId::EggDrop);
    // The flag has to be cleared on this path too, or later picks would be dropped.
    ASSERT_TRUE(RunUntil([&] { return !collection->isAwaitingGameSceneOpen; }));
    EXPECT_TRUE(test->log().Contains(MiniGameCollectionViewManager::kCameraDenied));
    EXPECT_NE(dynamic_cast<AlertDialogView*>(collection->TopView()), nullptr) << "the camera alert is up";
    // The camera is asked for before loading, so a refusal costs no load.
    EXPECT_EQ(Loads(), 0);
    EXPECT_TRUE(collection->gameObject().activeSelf());
    // The next pick asks again.
    collection->CloseTopView(false).Forget("alert");
    test->RunFrames(5);
    TapEntry(GameId::EggDrop);
    ASSERT_TRUE(RunUntil([&] { return GameHandedOver(); }));
    // The earlier refusal is not remembered: the second pick makes a request of its own.
    EXPECT_EQ(platform->requests.size(), 2u);
}

// The scene loads but holds no game, so the failure comes after the collection and the landing
// have been switched off and must be undone.
TEST_F(MiniGameCollectionTest, AGameThatCannotStartLeavesThePlayersAtTheList) {
    OpenCollection();
    TapEntry(GameId::VadoZedo);
    // The flag alone could be false for a start that never began, so the load count is checked
    // with it.
    ASSERT_TRUE(RunUntil([&] { return content->loads["VadoZedo"] == 1 && !collection->isAwaitingGameSceneOpen; }));
    test->RunFrames(5);
    EXPECT_TRUE(test->log().Contains(StandaloneGameHandOff::kNoUiManagerError)) << "logged";
    EXPECT_TRUE(collection->gameObject().activeSelf()) << "the collection, the landing and the event system are on again";
    EXPECT_TRUE(landing->gameObject().activeSelf());
    EXPECT_TRUE(landing->eventSystem->gameObject().activeSelf());
    EXPECT_EQ(collection->TopView(), list);
    // Exactly one unload, which matches the one load of the game without a core.
    EXPECT_EQ(content->unloads, 1) << "the scene that came without a game is unloaded";
    // The list still works: another game starts.
    TapEntry(GameId::EggDrop);
    // A game handed over after the failure shows that it left neither the flag nor the loader
    // blocked.
    ASSERT_TRUE(RunUntil([&] { return GameHandedOver(); }));
}

// Leaves once by the button and once by the key, in the same landing, so the second round also
// shows that the collection can be opened again.
TEST_F(MiniGameCollectionTest, LeavingEndsTheRecordAndTheLandingTakesInputAgain) {
    struct Case {
        const char* name;
        bool backKey;
    };
    for (const Case& c : {Case{"back button", false}, Case{"back key", true}}) {
        SCOPED_TRACE(c.name);
        // Taken before opening, since the first round's end event is still in the list during the
        // second.
        const size_t endsBefore = Events("end_metagame").size();
        OpenCollection();
        if (c.backKey) {
            test->PressKey(engine::KeyCode::Escape);
        } else {
            Tap(list->backButton->gameObject());
        }
        // Waits for the collection to be destroyed and not just hidden, because the landing takes
        // over once it has no view left.
        ASSERT_TRUE(RunUntil([&] { return engine::FindObjectOfType<MiniGameCollectionViewManager>() == nullptr; }));
        test->RunFrames(5);
        // Fatal if it fails, since the fields below are read from the last event, which could then
        // belong to the earlier round.
        ASSERT_EQ(Events("end_metagame").size(), endsBefore + 1) << "one end record";
        // Both ways out give the same reason, so the back key is recorded as the back button too.
        EXPECT_EQ(LastEnd().value("gameEndedReason", std::string()), MiniGameCollectionViewManager::kBackButton);
        EXPECT_EQ(LastEnd().value("metagameType", std::string()), "MiniGameCollection");
        EXPECT_TRUE(GalleryOn()) << "the landing has its input back";
        // The gallery is the top view again, so the landing is back where it was before the tile
        // was tapped.
        EXPECT_EQ(landing->TopView(), gallery);
        EXPECT_TRUE(landing->gameObject().activeSelf());
    }
}

}  // namespace
}  // namespace Fizzmoor::Common
