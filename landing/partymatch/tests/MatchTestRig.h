/*
 * Builds a small landing in code and drives whole matches on it. SetUp installs the process-wide
 * services and then the landing scene, and TearDown takes them down again. A test calls OpenMatch
 * first, then PlayRound or its parts (ReadyBoxes, BreakAGameBox, PlayingCore, EndGame), which run
 * frames until the match reaches the next stage. The template functions return prefabs whose
 * lambdas build a fresh object tree at each instantiation, and they serve tests of single views as
 * well.
 */
#pragma once

// Test support of the party match: a landing with its screen manager, event system, camera input
// and tile, the match's templates, and the fixture mini-game scene as every game of the tile.

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/render/TextRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "foundation/config/GlobalConfig.h"
#include "foundation/devtools/DebugOptions.h"
#include "foundation/views/ViewManager.h"
#include "gameruntime/camerainput/ARInputConfig.h"
#include "gameruntime/core/FixtureMiniGameScene.h"
#include "gameruntime/core/PartyGameCore.h"
#include "gameruntime/core/PartyGameUIManager.h"
#include "gameruntime/scores/BazaarPartyScoreController.h"
#include "gameruntime/scores/PointsScore.h"
#include "gameruntime/sessions/BazaarPartyGameSessionController.h"
#include "gameruntime/testing/RecordingSessionGateway.h"
#include "landing/analytics/PartyMetagameAnalyticsTracker.h"
#include "landing/costumesetup/CostumeSetupView.h"
#include "landing/gallery/PartyMetaGameTile.h"
#include "landing/screens/SetupTipsView.h"
#include "landing/loading/AddressableSceneLoader.h"
#include "landing/metagame/GameRandomizer.h"
#include "landing/partymatch/FirstTimeSetupInstructionView.h"
#include "landing/partymatch/FirstToFiveRootView.h"
#include "landing/partymatch/FirstToFiveViewManager.h"
#include "landing/partymatch/GameBox.h"
#include "landing/partymatch/GameBoxesBehaviour.h"
#include "landing/partymatch/GameSelectionIcon.h"
#include "landing/partymatch/MetaGameSummaryView.h"
#include "landing/partymatch/PlayerScore.h"
#include "landing/partymatch/SafetyWarningInstructionView.h"
#include "landing/partymatch/tests/LocalSceneContent.h"
#include "landing/testing/LandingServicesFixture.h"
#include "media/export/VideoExportView.h"
#include "media/party/MetaGameVideoManager.h"
#include "media/sessionfiles/SessionFileManager.h"

#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace Fizzmoor::Common::testing {

// Makes a prefab for a view that needs nothing but a canvas and a canvas group around it. The
// lambda holds its own copy of `extra`, so the prefab can be instantiated after this call has
// returned. `extra` runs last, when the view component exists, and fills in its references.
template <class T>
engine::Prefab ViewTemplate(std::string name, std::function<void(engine::GameObject&, T&)> extra = {}) {
    return engine::Prefab{name, [extra](engine::GameObject& root) {
                              root.AddComponent<engine::ui::Canvas>();
                              root.AddComponent<engine::ui::CanvasGroup>();
                              T& view = root.AddComponent<T>();
                              if (extra) extra(root, view);
                          }};
}

inline engine::Prefab IconTemplate() {
    return engine::Prefab{"Icon", [](engine::GameObject& root) {
                              auto& icon = root.AddComponent<GameSelectionIcon>();
                              // The label sits on a child object, so the icon can hide its badge
                              // without hiding itself.
                              icon.titleLabel = &engine::GameObject::Create("Badge", &root).AddComponent<engine::ui::Text>();
                          }};
}

// Builds the two layers of the box pick: one with the icon parents for the shuffle, one with the
// boxes to break. Both are left switched on here, so it is up to Init to hide them.
inline engine::Prefab BoxesTemplate() {
    return engine::Prefab{"Boxes", [](engine::GameObject& root) {
                              auto& boxes = root.AddComponent<GameBoxesBehaviour>();
                              engine::GameObject& shuffling = engine::GameObject::Create("Shuffling", &root);
                              boxes.boxesForAnimation = &shuffling;
                              engine::GameObject& breakable = engine::GameObject::Create("Breakable", &root);
                              boxes.boxesForBreakParent = &breakable;
                              // Both lists grow in the same pass, so index i means the same box in
                              // the shuffling and in the breakable layer. Filling them in a
                              // different order would show one game and pick another.
                              for (int i = 0; i < GameBoxesBehaviour::numberOfBoxes; ++i) {
                                  boxes.boxForAnimationIconParents.emplace_back(
                                      &engine::GameObject::Create("IconParent" + std::to_string(i), &shuffling));
                                  engine::GameObject& boxObject = engine::GameObject::Create("Box" + std::to_string(i), &breakable);
                                  auto& box = boxObject.AddComponent<GameBox>();
                                  box.gameParent = &engine::GameObject::Create("Game", &boxObject);
                                  box.discoGlow = &engine::GameObject::Create("Glow", &boxObject);
                                  boxes.boxesForBreak.emplace_back(&box);
                              }
                          }};
}

// The config may stay null here. A test then has to set it on both score panels after
// instantiating and before the first frame, as the star slots depend on it.
inline engine::Prefab SummaryTemplate(std::shared_ptr<const BestOfNMetagameConfig> config = nullptr) {
    return ViewTemplate<MetaGameSummaryView>("Summary", [config](engine::GameObject& root, MetaGameSummaryView& view) {
        auto panel = [&root, config](const std::string& name) {
            engine::GameObject& object = engine::GameObject::Create(name, &root);
            auto& score = object.AddComponent<PlayerScore>();
            score.quickmatchConfig = config;
            score.scoreLabel = &engine::GameObject::Create("Score", &object).AddComponent<engine::ui::Text>();
            score.confetti = &engine::GameObject::Create("Confetti", &object);
            score.confetti->SetActive(false);
            // Nine slots are enough for 17 rounds, since 17 / 2 + 1 = 9 wins decide such a match.
            // A longer match would need more slots than the panel has.
            for (int i = 0; i < 9; ++i) {
                engine::GameObject& slot = engine::GameObject::Create("Slot" + std::to_string(i), &object);
                // Each star is a child of its slot, so a slot can be on with its star off: a win
                // still to come. Hiding the slot hides the star with it.
                engine::GameObject& star = engine::GameObject::Create("Star", &slot);
                star.SetActive(false);
                score.starContainers.emplace_back(&slot);
                score.stars.emplace_back(&star);
            }
            return &score;
        };
        view.playerOneScore = panel("PlayerOne");
        view.playerTwoScore = panel("PlayerTwo");
        view.scoreContainer = &engine::GameObject::Create("ScoreContainer", &root);
        // The winner parts are not hidden here. The view has to do that itself for a round
        // summary, which lets tests check it.
        view.winnerContainer = &engine::GameObject::Create("WinnerContainer", &root);
        view.gameTitleLabel = &engine::GameObject::Create("GameTitle", &root).AddComponent<engine::ui::Text>();
        view.metaGameTitleLabel = &engine::GameObject::Create("MatchTitle", &root).AddComponent<engine::ui::Text>();
        view.collageButton = &engine::GameObject::Create("CollageButton", &root);
        view.playerOneNameLabel = &engine::GameObject::Create("PlayerOneName", &root);
        view.playerTwoNameLabel = &engine::GameObject::Create("PlayerTwoName", &root);
        view.tieWinnerBoard = &engine::GameObject::Create("TieBoard", &root);
        view.playerOneWinnerBoard = &engine::GameObject::Create("PlayerOneBoard", &root);
        view.playerTwoWinnerBoard = &engine::GameObject::Create("PlayerTwoBoard", &root);
    });
}

// The landing and the services a match needs; a new match opens with OpenMatch.
class MatchFixture : public LandingServicesFixture {
protected:
    // The base class comes first because the test engine and the temporary folder used below
    // belong to it. The landing is built last, when the services, the content and the debug
    // options are in place for its components.
    void SetUp() override {
        LandingServicesFixture::SetUp();
        UseAppStrings();
        SessionGateway::SetCurrent(std::make_shared<RecordingSessionGateway>());
        SessionFileManager::SetRootFolder(folder / "sessions");
        FixtureMiniGameScene::Register();
        // A scene the build registers whose content cannot load.
        if (!engine::SceneManager::IsRegistered("MissingGame")) {
            // The guard lets many tests of one process share the registration. The scene itself is
            // registered, but the content catalogue below gives this key a scene name that nobody
            // registers, so loading it through the content fails.
            engine::SceneManager::RegisterScene("MissingGame", [](engine::Scene& scene) { scene.CreateGameObject("Nothing"); });
        }
        if (!engine::SceneManager::IsRegistered("NoCoreGame")) {
            // This one does load, but its scene holds a single plain object and no PartyGameCore,
            // so a wait for a running game finds nothing in it.
            engine::SceneManager::RegisterScene("NoCoreGame", [](engine::Scene& scene) { scene.CreateGameObject("Nothing"); });
        }
        content = std::make_shared<LocalSceneContent>(
            *test,
            std::map<std::string, std::string>{{"FixtureMiniGame", FixtureMiniGameScene::kSceneName},
                                               {"NoCoreGame", "NoCoreGame"},
                                               {"MissingGame", "NotRegisteredAnywhere"}},
            folder / "content");
        ISceneContentSystem::SetCurrent(content);
        // These classes keep static state. Without the resets, a load, a game choice or a video
        // left by an earlier test would carry over into this one.
        AddressableSceneLoader::ResetLoadSceneState();
        GameRandomizer::ResetState();
        MetaGameVideoManager::ResetState();
        // Copied before the first change below, so that TearDown can put back the whole config,
        // including fields a test changes itself.
        savedConfig = GlobalConfig::instance();
        GlobalConfig::instance().skipCostumeSetup = true;  // the costume setup counts down at once
        DebugOptions::CreateCurrent();
        BuildLanding();
    }
    void TearDown() override {
        // The log is read while the test engine still exists. Setting the environment variable
        // prints it for passing tests as well.
        if (HasFailure() || std::getenv("JH_MATCH_LOG")) {
            for (const auto& line : test->log().Lines()) std::cerr << "log: " << line.message << "\n";
        }
        // Only the global pointer is cleared. The fixture's own shared pointer keeps the content
        // object alive while the scenes are unloaded.
        ISceneContentSystem::SetCurrent(nullptr);
        // The scenes go before the debug options, the config and the session gateway, so objects
        // that use them while being destroyed still find them.
        test->scenes().UnloadAll();
        AddressableSceneLoader::ResetLoadSceneState();
        DebugOptions::DestroyCurrent();
        GlobalConfig::instance() = savedConfig;
        GameRandomizer::ResetState();
        MetaGameVideoManager::ResetState();
        SessionGateway::SetCurrent(nullptr);
        SessionFileManager::SetRootFolder(std::nullopt);
        LandingServicesFixture::TearDown();
    }

    // Every mini game loads the same fixture scene by default and differs only in its id. Pass
    // another content key, such as NoCoreGame or MissingGame, to get a game whose start goes
    // wrong.
    static std::shared_ptr<ActivityBase> Game(GameId id, std::string sceneName = "FixtureMiniGame") {
        auto game = std::make_shared<ActivityBase>();
        game->id = id;
        game->sceneName = std::move(sceneName);
        game->gameIconTemplate = IconTemplate();
        return game;
    }

    // Creates the scene the match is opened from and stores pointers to its parts in the fixture.
    // The frames at the end are needed: one for the new components to start, one for the gallery
    // to open.
    void BuildLanding() {
        test->LoadScene([&](engine::Scene& scene) {
            events = &scene.CreateGameObject("EventSystem").AddComponent<engine::ui::EventSystem>();
            engine::GameObject& landingObject = scene.CreateGameObject("Landing");
            landing = &landingObject.AddComponent<ViewManager>();
            landing->eventSystem = events;
            engine::GameObject& rootObject = engine::GameObject::Create("Gallery", &landingObject);
            rootObject.AddComponent<engine::ui::Canvas>();
            rootObject.AddComponent<engine::ui::CanvasGroup>();
            gallery = &rootObject.AddComponent<View>();
            // Closing the gallery keeps its object, so the `gallery` pointer stays usable after
            // that.
            gallery->destroyWhenClosed = false;
            engine::GameObject& input = scene.CreateGameObject("ARInput");
            arInput = &input.AddComponent<ARInputConfig>();
            // The camera input starts switched off, and turning it on is the match's job.
            input.SetActive(false);
            engine::GameObject& trackerObject = scene.CreateGameObject("Tracker");
            tracker = &trackerObject.AddComponent<PartyMetagameAnalyticsTracker>();
            engine::GameObject& tileObject = scene.CreateGameObject("QuickMatchTile");
            tile = &tileObject.AddComponent<PartyMetaGameTile>();
            // The tile's own game is the match and has no scene name. What gets played comes from
            // the mini games added below.
            tile->game = Game(GameId::FirstToFive, "");
            for (GameId id : {GameId::RezOzovida, GameId::EggDrop, GameId::VadoZedo, GameId::DeroRuri, GameId::CopyCat,
                              GameId::QuickDemo}) {
                if (id == GameId::QuickDemo) continue;
                tile->miniGames.push_back(Game(id));
            }
        });
        test->RunFrames(1);
        // The task is not awaited. Its work goes on in the frame that follows.
        landing->OpenView(gallery, false).Forget("gallery");
        test->RunFrames(1);
    }

    // Only the number of rounds is captured, so each instantiated match makes its own config. No
    // two matches share one.
    engine::Prefab MatchTemplate(int rounds) {
        return engine::Prefab{"FirstToFive", [rounds](engine::GameObject& root) {
                                  auto& match = root.AddComponent<FirstToFiveViewManager>();
                                  match.bestOfNConfig = std::make_shared<BestOfNMetagameConfig>();
                                  match.bestOfNConfig->numberOfRounds = rounds;
                                  // The config has to exist by now, because the summary template
                                  // copies this shared pointer. Match and score panels then read
                                  // the same object, so the star slots fit the match length.
                                  match.metaGameSummaryViewTemplate = SummaryTemplate(match.bestOfNConfig);
                                  match.rootViewTemplate = ViewTemplate<FirstToFiveRootView>("Root");
                                  match.firstTimeSetupInstructionViewTemplate =
                                      ViewTemplate<FirstTimeSetupInstructionView>("Placement");
                                  match.costumeSetupView = ViewTemplate<CostumeSetupView>("CostumeSetup");
                                  match.setupTipsViewTemplate = ViewTemplate<SetupTipsView>("SetupTips");
                                  match.safetyWarningInstructionView =
                                      ViewTemplate<SafetyWarningInstructionView>("SafetyWarning", [](engine::GameObject& r, auto& v) {
                                          v.countdownLabel = &engine::GameObject::Create("Countdown", &r).AddComponent<engine::ui::Text>();
                                      });
                                  match.boxesViewTemplate = BoxesTemplate();
                                  match.videoExportViewTemplate = ViewTemplate<VideoExportView>("VideoExport");
                              }};
    }

    // Opens a new match for the tile, as the landing does, and returns it.
    FirstToFiveViewManager* OpenMatch(int rounds) {
        // Stored in the fixture, so the template is still there after this function returns.
        matchTemplate = MatchTemplate(rounds);
        match = landing->OpenViewManager<FirstToFiveViewManager>(matchTemplate);
        // Set before any frame runs, so the match has its tile by its first update.
        match->tile = tile;
        tracker->InitTrackingValuesForType(MetagameType::QuickMatch);
        tracker->TrackStartMetagame(MetagameType::QuickMatch);
        // Counting starts again for each match. The handlers write to the fixture's counters, so
        // an earlier match that still sends messages would be counted here as well.
        closed = 0;
        exits = 0;
        rematches = 0;
        match->allViewsAreClosed.Subscribe([this](const EmptyMessage&) { ++closed; });
        match->exitMetaGame.Subscribe([this](const EmptyMessage&) { ++exits; });
        match->restartMetaGame.Subscribe([this](const EmptyMessage&) { ++rematches; });
        return match;
    }

    double Now() const { return engine::Time::time(); }
    // The limit is engine time at 30 frames a second: the default of 60 s is at most 1800 frames.
    // Fractions of a frame are cut off, so 0.05 s gives one frame.
    bool RunUntil(const std::function<bool()>& done, double seconds = 60.0) {
        return test->RunUntil(done, static_cast<int>(seconds * 30), 1.0 / 30.0);
    }
    // Null before a match is opened and also when another kind of view is on top, so it doubles as
    // a check of which view is showing.
    template <class T>
    T* Top() const {
        return match ? dynamic_cast<T*>(match->TopView()) : nullptr;
    }
    // Having boxes is not enough. They take a pick only between the start of the shuffle and the
    // first pick, and outside that time this returns null.
    GameBoxesBehaviour* ReadyBoxes() const {
        GameBoxesBehaviour* boxes = match ? match->boxes() : nullptr;
        return boxes && boxes->acceptingCallbacks ? boxes : nullptr;
    }
    // Breaks the first box that holds a game; returns its game.
    std::shared_ptr<const ActivityBase> BreakAGameBox() {
        GameBoxesBehaviour* boxes = ReadyBoxes();
        if (!boxes) return nullptr;
        for (const auto& box : boxes->boxesForBreak) {
            if (box && box->index != -1) {
                // Read before the box breaks, so the pick is noticed whether the match takes it at
                // once or in a later update. The wait of 40 frames is about 1.3 s, just over the
                // first second of the shuffle. If the match has not taken the pick by then, the
                // result is null and no other box is tried.
                const size_t before = match->playedMiniGames.size();
                box->OnBroken();
                // The match takes the pick at its next update once the shuffle's first second is over.
                test->RunUntil([&] { return match->playedMiniGames.size() > before; }, 40, 1.0 / 30.0);
                return match->playedMiniGames.size() > before ? match->playedMiniGames.back() : nullptr;
            }
        }
        return nullptr;
    }
    // The running game once it plays (fast games count down from their first frame of play).
    PartyGameCore* PlayingCore() const {
        auto* core = engine::FindObjectOfType<PartyGameCore>();
        if (!core) return nullptr;
        // A core that exists but is in another state counts as no game, so callers can simply wait
        // for a non-null result.
        const GameState state = core->state.Value();
        return state == GameState::Playing || state == GameState::CountingDown ? core : nullptr;
    }
    // The running game ends with these scores (by its rules, or by the stop button).
    void EndGame(int p1, int p2, bool stopButton = false) {
        // A failed assertion leaves only this function. The caller carries on, and PlayRound would
        // then report the missing summary too.
        PartyGameCore* core = PlayingCore();
        ASSERT_NE(core, nullptr);
        auto one = std::make_shared<PointsScore>(0, false);
        one->SetValue(p1);
        auto two = std::make_shared<PointsScore>(1, false);
        two->SetValue(p2);
        // Player one is on the left and player two on the right. Both scores must be set before
        // the game stops, so that the end of the game sees them.
        core->sessionController->leftScoreController->SetScore(one, false);
        core->sessionController->rightScoreController->SetScore(two, false);
        // A fast game is already counting down and ends by itself.
        if (core->state.Value() == GameState::Playing) core->StopGame(stopButton);
    }
    // From a box pick to the next summary: pick, play, end with the scores.
    void PlayRound(int p1, int p2) {
        // Fast games start without a box pick, so waiting for boxes would run into the time limit.
        if (!DebugOptions::Current()->fastGames()) {
            ASSERT_TRUE(RunUntil([&] { return ReadyBoxes() != nullptr; })) << "no box pick";
            ASSERT_NE(BreakAGameBox(), nullptr);
        }
        // Each wait has its own 60 s, so a message names the stage that got stuck.
        ASSERT_TRUE(RunUntil([&] { return PlayingCore() != nullptr; })) << "no game";
        EndGame(p1, p2);
        ASSERT_TRUE(RunUntil([&] { return Top<MetaGameSummaryView>() != nullptr; })) << "no summary";
    }
    // Placement instruction seen before; the costume setup passes by itself in 4 s.
    void SkipPlacement() { PlayerPrefsStore::store().SetInt(FirstToFiveViewManager::kShownFirstTimeSetupInstructionKey, 1); }

    // Gives the reason of the latest ended match. The text is empty both when no such event was
    // sent and when the event has no reason, so compare with a concrete reason. The local `events`
    // hides the event system member of the same name.
    std::string EndReason() const {
        auto events = Events("end_metagame");
        return events.empty() ? std::string() : events.back().value("gameEndedReason", std::string());
    }

    std::shared_ptr<LocalSceneContent> content;
    GlobalConfig savedConfig;
    // The pointers below do not own anything. The objects belong to the scene and are gone once
    // TearDown has unloaded it.
    engine::ui::EventSystem* events = nullptr;
    ViewManager* landing = nullptr;
    View* gallery = nullptr;
    ARInputConfig* arInput = nullptr;
    PartyMetagameAnalyticsTracker* tracker = nullptr;
    PartyMetaGameTile* tile = nullptr;
    engine::Prefab matchTemplate;
    FirstToFiveViewManager* match = nullptr;
    int closed = 0;
    int exits = 0;
    int rematches = 0;
};

}  // namespace Fizzmoor::Common::testing
