/*
 * Runs a whole party match: an optional placement instruction, the costume setup, an optional
 * safety warning, then rounds of box pick, mini-game scene and summary until a player has enough
 * points. Screens report through messages, and their handlers start the next step as a coroutine
 * bound to the manager's lifetime. The total scores, the games played in this match and the
 * leaving_ flag are shared by all steps. Since a step can resume after the match has been left,
 * leaving_ is checked again after waits before anything new is opened.
 */
#include "landing/partymatch/FirstToFiveViewManager.h"

#include "engine/async/Awaitables.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "foundation/analytics/AnalyticsManager.h"
#include "foundation/config/GlobalConfig.h"
#include "foundation/devtools/DebugOptions.h"
#include "foundation/storage/PlayerPrefsStore.h"
#include "foundation/storage/SaveFileUtils.h"
#include "foundation/storage/SaveFileWrapper.h"
#include "foundation/util/ListExtension.h"
#include "foundation/views/SceneTransitionView.h"
#include "gameruntime/camerainput/ARInputConfig.h"
#include "gameruntime/core/PartyGameCore.h"
#include "gameruntime/core/PartyGameUIManager.h"
#include "gameruntime/eventbus/RBGameEventChannel.h"
#include "gameruntime/scores/BazaarPartyScoreController.h"
#include "gameruntime/sessions/BazaarPartyGameSessionController.h"
#include "landing/analytics/PartyMetagameAnalyticsTracker.h"
#include "landing/costumesetup/CostumeSetupView.h"
#include "landing/gallery/MetaGameListView.h"
#include "landing/gallery/PartyMetaGameTile.h"
#include "landing/screens/SetupTipsView.h"
#include "landing/loading/AddressableSceneLoader.h"
#include "landing/partymatch/FirstTimeSetupInstructionView.h"
#include "landing/partymatch/FirstToFiveRootView.h"
#include "landing/partymatch/GameBoxesBehaviour.h"
#include "landing/partymatch/MetaGameSummaryView.h"
#include "landing/partymatch/PlayerScore.h"
#include "landing/partymatch/SafetyWarningInstructionView.h"
#include "media/export/VideoExportView.h"
#include "media/party/FirstToFivePartyCollage.h"
#include "media/party/MetaGameVideoManager.h"
#include "media/sessionfiles/PartyFileManager.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace Fizzmoor::Common {

namespace {

constexpr const char* kLog = "FirstToFiveViewManager: ";

// The tracker may be absent, so callers test the result before they use it.
PartyMetagameAnalyticsTracker* Tracker() { return PartyMetagameAnalyticsTracker::Instance(); }

// Compares the shared pointers, so it finds the same game object and not merely one with an equal
// id.
bool Contains(const std::vector<FirstToFiveViewManager::Game>& list, const FirstToFiveViewManager::Game& game) {
    return std::find(list.begin(), list.end(), game) != list.end();
}

}  // namespace

// The points that make a majority of the rounds: 5 rounds need 3, 3 rounds need 2 and 1 round
// needs 1.
int32_t FirstToFiveViewManager::TargetForRounds(int32_t numberOfRounds) { return (numberOfRounds + 1) / 2; }

// Pairs each screen type with the address of its template field. The pointers lead into this
// object and are valid only while it lives.
std::vector<ViewManager::TemplateField> FirstToFiveViewManager::TemplateFields() const {
    return {{typeid(FirstTimeSetupInstructionView), &firstTimeSetupInstructionViewTemplate},
            {typeid(CostumeSetupView), &costumeSetupView},
            {typeid(SetupTipsView), &setupTipsViewTemplate},
            {typeid(SafetyWarningInstructionView), &safetyWarningInstructionView},
            {typeid(GameBoxesBehaviour), &boxesViewTemplate},
            {typeid(MetaGameSummaryView), &metaGameSummaryViewTemplate},
            {typeid(FirstToFiveRootView), &rootViewTemplate},
            {typeid(VideoExportView), &videoExportViewTemplate}};
}

// Creates a screen under the manager's object and returns its component without opening it. A
// template that cannot be built or lacks the component throws std::logic_error, and in the second
// case the new object is destroyed first. Passing false for destroyWhenClosed leaves the
// instance's own setting as it is.
template <class T>
T* FirstToFiveViewManager::MakeView(const engine::Prefab& prefab, bool destroyWhenClosed) {
    if (!prefab.build) throw std::logic_error(fmt::format("{}no template for {}", kLog, engine::TypeName(typeid(T))));
    engine::GameObject& object = engine::Instantiate(prefab, &gameObject());
    T* view = object.GetComponent<T>();
    if (!view) {
        engine::Destroy(&object);
        throw std::logic_error(fmt::format("{}the template {} carries no {}", kLog, prefab.name, engine::TypeName(typeid(T))));
    }
    if (destroyWhenClosed) view->destroyWhenClosed = true;
    return view;
}

void FirstToFiveViewManager::OnCreated() {
    ViewManager::OnCreated();
    arInput = engine::FindObjectOfType<ARInputConfig>(true);
    // A camera input that is already loaded is reused. Otherwise one is made from the template, in
    // the landing's scene if there is one, and kept switched off until a step of the match asks
    // for it.
    if (!arInput && cameraInputTemplate.build) {
        engine::Scene* landingScene = gameObject().scene();
        engine::GameObject& input = landingScene ? engine::Instantiate(cameraInputTemplate, *landingScene, std::nullopt)
                                                 : engine::Instantiate(cameraInputTemplate, nullptr);
        input.SetActive(false);
        arInput = input.GetComponentInChildren<ARInputConfig>(true);
    }
    if (!arInput) engine::LogError(std::string(kLog) + "no camera input in the loaded scenes");
}

void FirstToFiveViewManager::OnStarted() {
    ViewManager::OnStarted();
    allMiniGames.clear();
    std::vector<GameRandomizer::Game> games;
    if (PartyMetaGameTile* owner = tile.get()) {
        for (const auto& game : owner->miniGames) {
            if (!game) continue;
            // The icon is filled in only where the game has none, and this happens before the box
            // pick reads it.
            if (!game->gameIconTemplate.build && gameIconTemplateFor) game->gameIconTemplate = gameIconTemplateFor(*game);
            allMiniGames.push_back(game);
            games.push_back(game);
        }
        // The id decides whether the randomizer keeps its weights. Another match of the same meta
        // game continues with the lowered ones, while a different id starts again from the base.
        std::optional<std::string> id;
        if (owner->game) id = GameIdMethods::Name(owner->game->id);
        GameRandomizer::InitRandomizerWithGames(games, id);
    } else {
        engine::LogError(std::string(kLog) + "started without a tile; the match has no games");
    }
    // Must follow the initialisation, because it works on the entries set up there. It is the one
    // recovery step per match: a game lowered from 1.0 to 0.2 in the last match enters this one at
    // 0.4.
    GameRandomizer::IncreaseRandomnessWeightForAllGames();
    OpenRootView();
}

void FirstToFiveViewManager::OnFrame() {
    ViewManager::OnFrame();
    // The box pick is not on the view stack; the back key leaves it like its back button.
    if (GameBoxesBehaviour* pick = boxes_.get(); pick && engine::Input::KeyDown(engine::KeyCode::Escape)) {
        pick->TapBackButton();
    }
}

void FirstToFiveViewManager::SetCameraInput(bool on) {
    if (ARInputConfig* input = arInput.get()) input->gameObject().SetActive(on);
}

void FirstToFiveViewManager::OpenRootView() {
    auto* root = MakeView<FirstToFiveRootView>(rootViewTemplate, false);
    OpenView(root, true).Forget("match root view");
    const bool desktop = PlatformUtils::isStandaloneWindows || PlatformUtils::isStandaloneMacOs;
    const bool shown = PlayerPrefsStore::store().GetInt(kShownFirstTimeSetupInstructionKey, 0) == 1;
    // The instruction is left out on desktop, when the configuration says so, or when it has been
    // shown before. The always-show switch overrides only the last of these.
    if (desktop || (!alwaysShowFirstTimeSetupInstruction && shown) ||
        GlobalConfig::instance().skipFirstTimeSetupInstructionView) {
        OpenGameSetupView().Forget("costume setup");
        return;
    }
    // Stored before the screen opens, so an instruction that is left halfway still counts as
    // shown.
    PlayerPrefsStore::store().SetInt(kShownFirstTimeSetupInstructionKey, 1);
    OpenFirstTimeSetupInstructionView().Forget("placement instruction");
}

engine::Task<void> FirstToFiveViewManager::OpenFirstTimeSetupInstructionView() {
    auto* instruction = MakeView<FirstTimeSetupInstructionView>(firstTimeSetupInstructionViewTemplate, true);
    engine::Ref<FirstTimeSetupInstructionView> ref(instruction);
    auto next = [this, ref](const EmptyMessage&) {
        // Pass and skip may both arrive (a pass still runs after a skip); the setup opens once.
        if (costumeSetupOpened_ || leaving_) return;
        if (FirstTimeSetupInstructionView* view = ref.get()) CloseView(view).Forget("close placement instruction");
        OpenGameSetupView().Forget("costume setup");
    };
    // Subscriptions made with this token end when the manager is destroyed, so the handlers that
    // capture this do not run after it.
    const engine::CancellationToken lifetime = destroyCancellationToken();
    instruction->onPlacementPass.Subscribe(next, lifetime);
    instruction->onTapSkip.Subscribe(next, lifetime);
    instruction->onTapBack.Subscribe([this](const EmptyMessage&) { LeaveAtStep(kDeviceSetup); }, lifetime);
    co_await OpenView(instruction, true);
}

engine::Task<void> FirstToFiveViewManager::OpenGameSetupView() {
    if (costumeSetupOpened_) co_return;
    // Set before the first wait, so a second request that arrives while the setup is still opening
    // returns at the check above.
    costumeSetupOpened_ = true;
    engine::LogInfo(std::string(kLog) + "costume setup");
    auto* setup = MakeView<CostumeSetupView>(costumeSetupView, true);
    SetCameraInput(true);
    if (ARInputConfig* input = arInput.get()) {
        if (engine::ui::Canvas* canvas = input->videoDisplayCanvas.get()) canvas->SetSortingOrder(1);
    }
    if (PartyMetaGameTile* owner = tile.get(); owner && owner->game) AnalyticsManager::shared().StartGameSetup(*owner->game);
    if (PartyMetagameAnalyticsTracker* tracker = Tracker()) tracker->SetSetupStarted();
    FirstToFivePartyCollage::Reset(true);
    engine::Ref<CostumeSetupView> ref(setup);
    const engine::CancellationToken lifetime = destroyCancellationToken();
    setup->setupState
        .Subscribe([this, ref](const CostumeSetupState& state) {
            CostumeSetupView* view = ref.get();
            // Other states are ignored. The reference is empty once the screen has been destroyed,
            // and a match that is being left must not move on to the next step.
            if (state != CostumeSetupState::Ready || !view || leaving_) return;
            // The costumes go to the manager's transform before the screen closes, because the
            // screen was made to be destroyed on closing and the costumes are needed afterwards.
            view->MoveCostumes(transform());
            view->DisableCostumesAppearInAnimations();
            CloseView(view).Forget("close costume setup");
            if (PartyMetagameAnalyticsTracker* tracker = Tracker()) tracker->SetSetupCompleted();
            if (GlobalConfig::instance().playSafetyWarningBeforeAllMetagame) {
                OpenSafetyWarningInstructionView().Forget("safety warning");
            } else {
                OpenMiniGameSelectionView().Forget("box pick");
            }
        })
        .AddTo(lifetime);
    // The tips open above the setup, which stays open underneath, so closing them needs no further
    // step.
    setup->onTapInfoButton.Subscribe([this](const EmptyMessage&) { OpenSetupTipsView().Forget("setup tips"); }, lifetime);
    setup->onTapBackButton.Subscribe([this](const EmptyMessage&) { LeaveAtStep(kGameSetup); }, lifetime);
    co_await OpenView(setup, true);
}

engine::Task<void> FirstToFiveViewManager::OpenSetupTipsView() {
    auto* tips = MakeView<SetupTipsView>(setupTipsViewTemplate, true);
    engine::Ref<SetupTipsView> ref(tips);
    tips->onTapCloseButton.Subscribe(
        [this, ref](const EmptyMessage&) {
            if (SetupTipsView* view = ref.get()) CloseView(view).Forget("close setup tips");
        },
        destroyCancellationToken());
    co_await OpenView(tips, true);
}

engine::Task<void> FirstToFiveViewManager::OpenSafetyWarningInstructionView() {
    auto* warning = MakeView<SafetyWarningInstructionView>(safetyWarningInstructionView, true);
    // The template's length, read before the shown instance starts counting its copy down.
    const float duration = warning->animationDuration;
    // Held by a shared pointer because both the handler and this coroutine use it, and the
    // subscription can outlive the coroutine.
    auto quit = std::make_shared<bool>(false);
    warning->onTapBack.Subscribe(
        [this, quit](const EmptyMessage&) {
            *quit = true;
            LeaveAtStep(kSafetyWarning);
        },
        destroyCancellationToken());
    engine::Ref<SafetyWarningInstructionView> ref(warning);
    co_await OpenView(warning, true);
    // Counted from the moment the screen has finished opening. A tap on back during this time does
    // not end the wait; the check after it stops the routine.
    co_await engine::Delay(duration, destroyCancellationToken());
    if (*quit || leaving_) co_return;
    if (SafetyWarningInstructionView* view = ref.get()) co_await CloseView(view);
    OpenMiniGameSelectionView().Forget("box pick");
}

// Reads the games finished in any match on this installation, which decides the "new" marks. Text
// that is not JSON, or a list holding anything but strings, is logged and gives an empty result;
// valid JSON that is not a list gives an empty result without a log entry.
std::vector<std::string> FirstToFiveViewManager::PlayedIds() const {
    const std::string text = PlayerPrefsStore::store().GetString(kPlayedMiniGameIdsKey, "[]");
    try {
        nlohmann::json list = nlohmann::json::parse(text);
        if (list.is_array()) return list.get<std::vector<std::string>>();
    } catch (const std::exception& error) {
        engine::LogError(fmt::format("{}{} is not a list of game names ({}); treated as empty", kLog,
                                     kPlayedMiniGameIdsKey, error.what()));
    }
    return {};
}

// Draws without repeating a game and returns one entry per box. The caller's list is changed,
// since each drawn game is removed from it. Boxes that get no game hold null: with one game fewer
// than boxes, one entry is null. The entries belong to the randomizer, so the caller must not
// delete them.
std::vector<GameRandomizer::WeightedGame*> FirstToFiveViewManager::RandomlySelectThreeGames(
    std::vector<Game>& gameCandidates) {
    std::vector<GameRandomizer::WeightedGame*> drawn;
    for (int i = 0; i < GameBoxesBehaviour::numberOfBoxes; ++i) {
        if (gameCandidates.empty()) {
            drawn.push_back(nullptr);
            continue;
        }
        GameRandomizer::WeightedGame* pick = GameRandomizer::SelectRandomGameFromSubset(gameCandidates);
        drawn.push_back(pick);
        // A null pick means none of the remaining candidates can be drawn. The list then stays as
        // it is, and the following boxes come out null too.
        if (pick) gameCandidates.erase(std::remove(gameCandidates.begin(), gameCandidates.end(), pick->game), gameCandidates.end());
    }
    // Mixes the empty boxes in with the others, which would otherwise always come last.
    Extensions::ListExtension::Shuffle(drawn);
    return drawn;
}

void FirstToFiveViewManager::SetupPreviewGameIcons(const std::vector<Game>& previewGames, GameBoxesBehaviour& boxesView) {
    const std::vector<std::string> played = PlayedIds();
    for (int32_t i = 0; i < GameBoxesBehaviour::numberOfBoxes; ++i) {
        const Game game = static_cast<size_t>(i) < previewGames.size() ? previewGames[static_cast<size_t>(i)] : nullptr;
        // An empty place is not new. A game is new until its name is in the stored list, which
        // happens when a round of it has ended normally.
        const bool isNew =
            game && std::find(played.begin(), played.end(), GameIdMethods::Name(game->id)) == played.end();
        boxesView.PopulatePreviewMiniGameIcons(game ? &game->gameIconTemplate : nullptr, i, isNew);
    }
}

// Unlike the preview, this list has to be in box order, because the index reported by the player's
// pick is used to look up the drawn entry at the same place.
void FirstToFiveViewManager::SetupBreakBoxes(const std::vector<Game>& selectedGames, GameBoxesBehaviour& boxesView) {
    const std::vector<std::string> played = PlayedIds();
    for (int32_t i = 0; i < GameBoxesBehaviour::numberOfBoxes; ++i) {
        const Game game = static_cast<size_t>(i) < selectedGames.size() ? selectedGames[static_cast<size_t>(i)] : nullptr;
        const bool isNew =
            game && std::find(played.begin(), played.end(), GameIdMethods::Name(game->id)) == played.end();
        boxesView.PopulateIconInfoAtIndex(game ? &game->gameIconTemplate : nullptr, i, isNew);
    }
}

// The box pick is not on the view stack, so closing the views would leave it behind. Calling this
// with no boxes present does nothing.
void FirstToFiveViewManager::DestroyBoxes() {
    if (GameBoxesBehaviour* pick = boxes_.get()) engine::Destroy(&pick->gameObject());
    boxes_.reset();
}

// Expects a pick that is not null. The entry can still be read after the boxes are destroyed,
// because it comes from the randomizer and not from them.
void FirstToFiveViewManager::HandToGame(GameRandomizer::WeightedGame* pick) {
    DestroyBoxes();
    // The channel is ready only while a box pick is up; leaving the match clears the flag as well.
    if (rbGameEventChannel) rbGameEventChannel->isReady = false;
    SetCameraInput(false);
    OpenMiniGameScene(pick->game).Forget("mini-game hand-off");
}

engine::Task<void> FirstToFiveViewManager::OpenMiniGameSelectionView() {
    if (leaving_) co_return;
    SetCameraInput(true);
    if (rbGameEventChannel) rbGameEventChannel->isReady = true;
    if (!boxesViewTemplate.build) throw std::logic_error(std::string(kLog) + "no box-pick template");
    // Created without a parent, so DestroyBoxes has to remove it explicitly.
    engine::GameObject& object = engine::Instantiate(boxesViewTemplate, nullptr);
    GameBoxesBehaviour* pick = object.GetComponent<GameBoxesBehaviour>();
    if (!pick) {
        engine::Destroy(&object);
        throw std::logic_error(std::string(kLog) + "the box-pick template carries no GameBoxesBehaviour");
    }
    boxes_ = pick;
    pick->Init();
    pick->onTapBack.Subscribe([this](const EmptyMessage&) { LeaveAtStep(kGameSelection); }, destroyCancellationToken());

    std::vector<Game> candidates;
    for (const Game& game : allMiniGames) {
        // Games already picked in this match are held back: with five games and two played, three
        // remain for the boxes.
        if (!Contains(playedMiniGames, game)) candidates.push_back(game);
    }
    // Once every game of the tile has been played in this match, the games come round again.
    if (candidates.empty()) candidates = allMiniGames;
    std::vector<GameRandomizer::WeightedGame*> drawn = RandomlySelectThreeGames(candidates);
    std::vector<Game> drawnGames;
    // Keeps a null for each empty box, so that position i here and in drawn mean the same box.
    for (auto* entry : drawn) drawnGames.push_back(entry ? entry->game : nullptr);
    std::vector<Game> preview = drawnGames;
    // Only the copy is shuffled, so the order of the preview icons does not give away which box
    // holds which game.
    Extensions::ListExtension::Shuffle(preview);

    const DebugOptions* debug = DebugOptions::Current();
    const GameId guaranteedId = debug ? debug->guaranteedGame : static_cast<GameId>(0);
    const bool guaranteed = std::any_of(preview.begin(), preview.end(),
                                        [guaranteedId](const Game& game) { return game && game->id == guaranteedId; });
    const bool automatic = (debug && (debug->fastGames() || debug->autoSelectGame())) || GlobalConfig::instance().autoSelectGame;
    // Both cases skip the player's choice. The guaranteed game wins if it was drawn; otherwise the
    // first box that holds a game is taken.
    if (guaranteed || automatic) {
        GameRandomizer::WeightedGame* chosen = nullptr;
        for (auto* entry : drawn) {
            if (!entry) continue;
            if (guaranteed && entry->game->id != guaranteedId) continue;
            chosen = entry;
            break;
        }
        if (!chosen) {
            engine::LogError(kNoGameError);
            co_return;
        }
        playedMiniGames.push_back(chosen->game);
        // The weight drops when the game is chosen, not when it ends, so a game that is stopped
        // early also becomes less likely next time.
        chosen->DecreaseRandomnessWeight();
        HandToGame(chosen);
        co_return;
    }
    if (std::all_of(drawn.begin(), drawn.end(), [](auto* entry) { return entry == nullptr; })) {
        engine::LogError(kNoGameError);
    }
    SetupPreviewGameIcons(preview, *pick);
    SetupBreakBoxes(drawnGames, *pick);
    // The pick is listened for from the start of the shuffle: a box broken within its first second
    // still picks (the boxes take only one pick).
    auto selected = std::make_shared<std::optional<int32_t>>();
    engine::Ref<GameBoxesBehaviour> pickRef(pick);
    const engine::EventHandle handle = pick->selectedIndex.Add([selected](int32_t index) {
        if (!*selected) *selected = index;
    });
    pick->StartShuffling();
    const engine::CancellationToken lifetime = destroyCancellationToken();
    co_await engine::Delay(kShuffleStartSeconds, lifetime);
    // Also ends when the boxes have been destroyed, as the back button does, because no pick can
    // arrive after that.
    std::function<bool()> picked = [selected, pickRef] { return selected->has_value() || !pickRef; };
    co_await engine::WaitUntil(picked, lifetime);
    if (GameBoxesBehaviour* still = pickRef.get()) still->selectedIndex.Remove(handle);
    if (!*selected || !pickRef || leaving_) co_return;  // the pick was left
    const size_t index = static_cast<size_t>(**selected);
    if (index >= drawn.size() || !drawn[index]) co_return;
    GameRandomizer::WeightedGame* chosen = drawn[index];
    playedMiniGames.push_back(chosen->game);
    chosen->DecreaseRandomnessWeight();
    // Leaves time to see what was in the box. The player can still go back meanwhile, so the state
    // is checked again before the hand-off.
    co_await engine::Delay(kPickRevealSeconds, lifetime);
    if (leaving_ || !pickRef) co_return;
    HandToGame(chosen);
}

// Loads the game's scene on top of the landing, passes it the running totals and waits for its
// exit message. The landing is switched off before loading, so each way out has to switch it on
// again: a failure does so in AbandonAfterFailedGame and a normal end in HandleMiniGameEnd.
engine::Task<void> FirstToFiveViewManager::OpenMiniGameScene(Game miniGame) {
    runningGame_ = miniGame;
    DeactivateForMiniGame();
    engine::SceneLoadHandle handle;
    // Collects the error text from either try block. C++ does not allow co_await inside a catch
    // handler, so the recovery has to run after the handlers.
    std::string failure;
    try {
        handle = AddressableSceneLoader::shared().LoadSceneAsync(miniGame->sceneName, engine::LoadSceneMode::Additive,
                                                                 true, 100);
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (failure.empty()) {
        // Polled with the manager's lifetime: a load still pending when the manager goes ends this
        // routine, where waiting on the load's own completion would keep both alive for ever.
        std::function<bool()> loaded = [handle] { return handle.IsDone(); };
        co_await engine::WaitUntil(loaded, destroyCancellationToken());
        try {
            // Sends a failed load through the same handler as a missing scene.
            if (handle.OperationException()) std::rethrow_exception(handle.OperationException());
            engine::Scene* scene = handle.Result();
            if (!scene) throw std::runtime_error("the scene did not load");
            if (engine::SceneManager* manager = engine::SceneManager::Current()) manager->SetActiveScene(scene);
        } catch (const std::exception& error) {
            failure = error.what();
        }
    }
    if (!failure.empty()) {
        engine::LogError(fmt::format("{}the scene {} of {} failed to load: {}", kLog, miniGame->sceneName,
                                     miniGame->name(), failure));
        // There is no loaded scene to remove here, hence false; the failure further down has one
        // and passes true.
        co_await AbandonAfterFailedGame(miniGame, kMiniGameFailed, false);
        co_return;
    }
    PartyGameCore* core = engine::FindObjectOfType<PartyGameCore>();
    PartyGameUIManager* ui = engine::FindObjectOfType<PartyGameUIManager>();
    if (!core || !ui) {
        engine::LogError(core ? kNoUiManagerError : kNoCoreError);
        co_await AbandonAfterFailedGame(miniGame, kMiniGameFailed, true);
        co_return;
    }
    core->metaGameRecordingManager = metaGameRecordingManager;
    // These are the totals before this round; its own result is added after the game has returned.
    core->SetCurrentMetaGameScore(leftPlayerTotalScore, rightPlayerTotalScore);
    ui->stopGameAlert = PartyGameUIManager::StopGameAlert::BazaarParty;
    engine::Ref<PartyGameCore> coreRef(core);
    // The subscription lives as long as the game's UI manager and so ends when the game's scene is
    // unloaded.
    ui->onExitGame.Subscribe(
        [this, miniGame, coreRef](const EmptyMessage&) {
            // Read while the game's scene is still loaded.
            MiniGameResult result;
            // If the core or a score controller is already gone, the matching fields keep their
            // defaults.
            if (PartyGameCore* game = coreRef.get()) {
                result.state = game->state.Value();
                result.endByUser = game->isEndedByStopButton();
                if (BazaarPartyGameSessionController* session = game->sessionController.get()) {
                    if (auto* left = session->leftScoreController.get()) result.playerOneScore = left->score();
                    if (auto* right = session->rightScoreController.get()) result.playerTwoScore = right->score();
                }
            }
            HandleMiniGameEnd(miniGame, result).Forget("mini-game return");
        },
        ui->destroyCancellationToken());
}

engine::Task<void> FirstToFiveViewManager::UnloadMiniGame(Game miniGame) {
    runningGame_.reset();
    engine::Task<void> unload = AddressableSceneLoader::shared().UnloadSceneAsync(miniGame->sceneName);
    // A failed unload is logged and the match carries on. Cancellation is passed on instead, so
    // the calling coroutine stops as well.
    try {
        co_await unload;
    } catch (const engine::OperationCanceledException&) {
        throw;
    } catch (const std::exception& error) {
        engine::LogError(fmt::format("{}unloading {} failed: {}", kLog, miniGame->sceneName, error.what()));
    }
}

engine::Task<void> FirstToFiveViewManager::AbandonAfterFailedGame(Game miniGame, std::string reason, bool unload) {
    // The match cannot go on: back to the landing, with the landing switched on again.
    ReactivateAfterMiniGame();
    if (unload) co_await UnloadMiniGame(miniGame);
    // Needed for the case without an unload, since UnloadMiniGame clears the field itself.
    runningGame_.reset();
    leaving_ = true;
    if (metaGameListview) metaGameListview->isRematching = false;
    MetaGameVideoManager::Clear();
    TrackMetagameCompleted(reason);
    SetCameraInput(false);
    co_await CloseAllViews(true);
}

// Takes over after a mini-game has closed. A game that ended normally is scored, stored as played
// and followed by the summary, while a stopped or unfinished game ends the whole match.
engine::Task<void> FirstToFiveViewManager::HandleMiniGameEnd(Game miniGame, MiniGameResult result) {
    ReactivateAfterMiniGame();
    co_await UnloadMiniGame(miniGame);
    if (result.endByUser || result.state != GameState::Ended) {
        // Stopped with the stop button, or left before it ended (its own setup screen closed):
        // the match ends here without a summary.
        if (result.state != GameState::Ended && !result.endByUser) {
            engine::LogWarning(fmt::format("{}{} came back in state {} without being stopped; leaving the match", kLog,
                                           miniGame->name(), GameStateName(result.state)));
        }
        leaving_ = true;
        playedMiniGames.clear();
        if (PartyMetagameAnalyticsTracker* tracker = Tracker()) tracker->TrackQuitMetagame(miniGame->id);
        MetaGameVideoManager::Clear();
        if (metaGameListview) metaGameListview->isRematching = false;
        SetCameraInput(false);
        co_await CloseAllViews(true);
        co_return;
    }
    // Closes a transition screen left on top so that it does not cover the summary; any other top
    // screen stays.
    if (View* top = TopView(); top && dynamic_cast<SceneTransitionView*>(top)) co_await CloseView(top);
    const int32_t p1 = result.playerOneScore;
    const int32_t p2 = result.playerTwoScore;
    int32_t roundResult;
    // A tie gives both players a point, so totals of 1 to 2 become 2 to 3. The result code for the
    // tracker is 0 for player one, 1 for player two and 2 for a tie.
    if (p1 == p2) {
        ++leftPlayerTotalScore;
        ++rightPlayerTotalScore;
        roundResult = 2;
    } else if (p1 > p2) {
        ++leftPlayerTotalScore;
        roundResult = 0;
    } else {
        ++rightPlayerTotalScore;
        roundResult = 1;
    }
    std::vector<std::string> played = PlayedIds();
    // A repeated game is added again. The readers only look for whether a name is present, so
    // duplicates do not change the "new" marks.
    played.push_back(GameIdMethods::Name(miniGame->id));
    PlayerPrefsStore::store().SetString(kPlayedMiniGameIdsKey, nlohmann::json(played).dump());
    if (PartyMetagameAnalyticsTracker* tracker = Tracker()) tracker->SetRoundCompleted(roundResult);
    // Relies on the totals already including this round.
    const bool ended = CheckIsMetaGameEnded();
    co_await ShowMetagameSummaryView(miniGame, ended, p1, p2);
}

// The match ends as soon as either player reaches the target. A tie can take both there at once:
// with 5 rounds, 2 to 2 followed by a tied game gives 3 to 3. Without a configuration one round
// decides.
bool FirstToFiveViewManager::CheckIsMetaGameEnded() const {
    const int32_t rounds = bestOfNConfig ? bestOfNConfig->numberOfRounds : 1;
    if (rounds % 2 == 0) engine::LogWarning(kEvenRoundsWarning);
    const int32_t target = TargetForRounds(rounds);
    return leftPlayerTotalScore >= target || rightPlayerTotalScore >= target;
}

// Shows the result of a round and then either starts the next box pick or turns into the winner
// screen. The scores p1 and p2 belong to this round and decide the confetti, while the winner
// comes from the match totals.
engine::Task<void> FirstToFiveViewManager::ShowMetagameSummaryView(Game miniGame, bool isGameEnded, int32_t p1, int32_t p2) {
    auto* summary = MakeView<MetaGameSummaryView>(metaGameSummaryViewTemplate, true);
    if (PlayerScore* one = summary->playerOneScore.get()) one->SetGameScore(leftPlayerTotalScore);
    if (PlayerScore* two = summary->playerTwoScore.get()) two->SetGameScore(rightPlayerTotalScore);
    // The screen gets its data before it is opened, so it never shows without it.
    summary->isGameEnded = isGameEnded;
    summary->miniGame = miniGame;
    if (PartyMetaGameTile* owner = tile.get()) summary->metaGame = owner->game;
    const engine::CancellationToken lifetime = destroyCancellationToken();
    summary->onTapShowCollage.Subscribe([this](const EmptyMessage&) { ShowVideoExportView().Forget("video export"); },
                                        lifetime);
    summary->onTapExit.Subscribe([this](const EmptyMessage&) { ExitFromWinner().Forget("match exit"); }, lifetime);
    summary->onTapRematch.Subscribe([this](const EmptyMessage&) { RematchFromWinner().Forget("match rematch"); }, lifetime);
    engine::Ref<MetaGameSummaryView> ref(summary);
    co_await OpenView(summary, true);
    engine::LogInfo(fmt::format("{}round summary {} to {}", kLog, leftPlayerTotalScore, rightPlayerTotalScore));
    co_await engine::Delay(0.5, lifetime);
    // The screen may be destroyed during any of these waits, so the reference is tested after each
    // one.
    if (!ref) co_return;
    if (p1 == p2 || p1 > p2) {
        if (PlayerScore* one = ref->playerOneScore.get()) one->PlayConfetti();
    }
    if (p1 == p2 || p2 > p1) {
        if (PlayerScore* two = ref->playerTwoScore.get()) two->PlayConfetti();
    }
    co_await engine::Delay(0.5, lifetime);
    if (!ref) co_return;
    if (PlayerScore* one = ref->playerOneScore.get()) one->SetCurrentStar(leftPlayerTotalScore);
    if (PlayerScore* two = ref->playerTwoScore.get()) two->SetCurrentStar(rightPlayerTotalScore);
    if (!isGameEnded) {
        // With the two half seconds before, the summary of a round stays for about 4 seconds after
        // it has opened.
        co_await engine::Delay(3.0, lifetime);
        if (!ref || leaving_) co_return;
        CloseView(ref.get()).Forget("close round summary");
        OpenMiniGameSelectionView().Forget("box pick");
        co_return;
    }
    co_await engine::Delay(2.5, lifetime);
    if (!ref) co_return;
    using Winner = MetaGameSummaryView::WinnerType;
    // Equal totals are possible at the end because tied rounds count for both players.
    const Winner winner = leftPlayerTotalScore == rightPlayerTotalScore ? Winner::Tie
                          : leftPlayerTotalScore > rightPlayerTotalScore ? Winner::PlayerOne
                                                                         : Winner::PlayerTwo;
    ref->TransitionToWinnerView(winner);
    engine::LogInfo(fmt::format("{}the match ended {} to {}; {} highlight and {} game videos, collage {} of {} pictures", kLog,
                                leftPlayerTotalScore, rightPlayerTotalScore, MetaGameVideoManager::metaGameVideoIds.size(),
                                MetaGameVideoManager::miniGameVideoIds.size(), FirstToFivePartyCollage::GetCurrentCollageGuid(),
                                FirstToFivePartyCollage::GetThumbnailComponents().size()));
    if (engine::AudioSource* source = audioSource.get(); source && gameEndSfx) source->PlayOneShot(gameEndSfx);
    // Raised once, from 0 to 1; any other stored value is left alone.
    if (PlayerPrefsStore::store().GetInt(kShouldShowBetaSurveyKey, 0) == 0) {
        PlayerPrefsStore::store().SetInt(kShouldShowBetaSurveyKey, 1);
    }
    const DebugOptions* debug = DebugOptions::Current();
    // With this debug option the completion is tracked only after the videos have been saved.
    if (debug && debug->autoDownloadVideos()) co_await MetaGameVideoManager::SaveAllVideos();
    TrackMetagameCompleted(kMetagameCompleted);
    SaveFileUtils::IncrementSaveFileCount(kTimesCompletedMetagameKey, &LocalPersistence::SaveFileWrapper::timesCompletedMetagame());
    PartyFileManager::instance().ScanAndBeginPendingUploads().Forget("pending uploads");
}

// Opens above the winner screen, which stays on the stack, so going back only has to close this
// one.
engine::Task<void> FirstToFiveViewManager::ShowVideoExportView() {
    auto* exportView = MakeView<VideoExportView>(videoExportViewTemplate, false);
    engine::Ref<VideoExportView> ref(exportView);
    const engine::CancellationToken lifetime = destroyCancellationToken();
    exportView->onTapBack.Subscribe(
        [this, ref](const EmptyMessage&) {
            if (VideoExportView* view = ref.get()) CloseView(view).Forget("close video export");
        },
        lifetime);
    exportView->onShowGalleryPermissionAlert.Subscribe(
        [this](const EmptyMessage&) { OpenGalleryPermissionsAlert().Forget("gallery permission alert"); }, lifetime);
    AnalyticsManager::shared().TrackCollageExportViewed();
    co_await OpenView(exportView, true);
}

// Ends the match from one of the steps before a game. The first call wins and later ones return,
// so a repeated tap tracks one end only. The flag is set before anything is closed, so that
// coroutines still waiting stop at their next check.
void FirstToFiveViewManager::LeaveAtStep(const std::string& stepName) {
    if (leaving_) return;
    leaving_ = true;
    if (metaGameListview) metaGameListview->isRematching = false;
    // Besides removing the boxes, this empties the reference that the box pick waits on, which
    // lets that wait finish.
    DestroyBoxes();
    if (rbGameEventChannel) rbGameEventChannel->isReady = false;
    // The videos of rounds already played can no longer be exported; a later match must not offer them.
    MetaGameVideoManager::Clear();
    // Not awaited: the tracking and the camera switch below do not wait for the views to close.
    CloseAllViews(true).Forget("leave match");
    TrackMetagameCompleted(stepName);
    SetCameraInput(false);
}

engine::Task<void> FirstToFiveViewManager::ExitFromWinner() {
    if (leaving_) co_return;
    leaving_ = true;
    if (PartyMetaGameTile* owner = tile.get(); owner && owner->game) AnalyticsManager::shared().TrackTapExitMetaGame(*owner->game);
    if (metaGameListview) metaGameListview->isRematching = false;
    MetaGameVideoManager::Clear();
    co_await CloseAllViews(true);
    // Published once the views have closed, so listeners find the match's screens gone.
    exitMetaGame.Publish(EmptyMessage{});
}

// Follows the same order as ExitFromWinner, but marks the list view as rematching before the views
// close and asks for a new match at the end. The other ways out of a match clear that mark.
engine::Task<void> FirstToFiveViewManager::RematchFromWinner() {
    if (leaving_) co_return;
    leaving_ = true;
    if (PartyMetaGameTile* owner = tile.get(); owner && owner->game) {
        AnalyticsManager::shared().TrackTapRematchMetaGame(*owner->game);
    }
    if (metaGameListview) metaGameListview->isRematching = true;
    MetaGameVideoManager::Clear();
    co_await CloseAllViews(true);
    restartMetaGame.Publish(EmptyMessage{});
}

// The argument says where the match ended: the step that was left, a failed game or a completed
// match.
void FirstToFiveViewManager::TrackMetagameCompleted(const std::string& gameEndedOn) {
    if (PartyMetagameAnalyticsTracker* tracker = Tracker()) tracker->TrackEndMetagameAndReset(gameEndedOn);
}

}  // namespace Fizzmoor::Common
