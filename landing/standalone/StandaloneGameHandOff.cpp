/*
 * Loads a mini-game scene over the landing and later removes it. Open switches the landing off,
 * waits for the load, makes the scene active, finds the game's core and UI manager and subscribes
 * the exit handler; a failure other than cancellation switches the landing on again and returns
 * false. Close is the second half, for when a game that Open started has ended.
 */
#include "landing/standalone/StandaloneGameHandOff.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "gameruntime/core/PartyGameCore.h"
#include "gameruntime/core/PartyGameUIManager.h"
#include "gameruntime/setup/GameSetupView.h"
#include "landing/gallery/BaseMetaGameViewManager.h"
#include "landing/loading/AddressableSceneLoader.h"
#include "engine/async/Awaitables.h"

#include <functional>

#include <fmt/format.h>

namespace Fizzmoor::Common {

namespace {

engine::Task<void> Unload(const std::string& sceneName) {
    try {
        co_await AddressableSceneLoader::shared().UnloadSceneAsync(sceneName);
    } catch (const engine::OperationCanceledException&) {
        // Cancellation has to reach the caller. Other failures are only logged, so a failed unload
        // does not stop the steps that follow it.
        throw;
    } catch (const std::exception& error) {
        engine::LogError(fmt::format("StandaloneGameHandOff: unloading {} failed: {}", sceneName, error.what()));
    }
}

}  // namespace

engine::Task<bool> StandaloneGameHandOff::Open(BaseMetaGameViewManager& manager, Game game, ExitHandler onExit) {
    // Tested before the manager is touched again, since it may be destroyed while the load is
    // pending.
    engine::Ref<BaseMetaGameViewManager> owner(&manager);
    manager.DeactivateForMiniGame();
    try {
        engine::SceneLoadHandle handle = AddressableSceneLoader::shared().LoadSceneAsync(
            game->sceneName, engine::LoadSceneMode::Additive, true, 100);
        // Polled with the manager's lifetime (a load still pending when the manager goes ends this
        // routine instead of keeping it and the load alive).
        std::function<bool()> loaded = [handle] { return handle.IsDone(); };
        co_await engine::WaitUntil(loaded, manager.destroyCancellationToken());
        // Rethrown here so that a failed load and a missing scene end in the same handler: logged,
        // landing back on, false returned.
        if (handle.OperationException()) std::rethrow_exception(handle.OperationException());
        engine::Scene* scene = handle.Result();
        if (!scene) throw std::runtime_error("the scene did not load");
        if (engine::SceneManager* scenes = engine::SceneManager::Current()) scenes->SetActiveScene(scene);
    } catch (const engine::OperationCanceledException&) {
        throw;
    } catch (const std::exception& error) {
        engine::LogError(fmt::format("StandaloneGameHandOff: the scene {} of {} failed to load: {}", game->sceneName,
                                     game->name(), error.what()));
        if (owner) owner->ReactivateAfterMiniGame();
        co_return false;
    }
    PartyGameUIManager* ui = engine::FindObjectOfType<PartyGameUIManager>();
    PartyGameCore* core = engine::FindObjectOfType<PartyGameCore>();
    if (!ui || !core) {
        // When both are missing, the UI manager error is the one logged.
        engine::LogError(ui ? kNoCoreError : kNoUiManagerError);
        if (owner) owner->ReactivateAfterMiniGame();
        co_await Unload(game->sceneName);
        co_return false;
    }
    if (SceneRecordingManager* recording = core->recordingManager.get()) recording->enableScreenRecording = false;
    if (GameSetupView* setup = ui->gameSetupView.get()) setup->gameObject().SetActive(true);
    engine::Ref<PartyGameCore> coreRef(core);
    // The token ties the subscription to the UI manager, so it ends when that object is destroyed.
    ui->onExitGame.Subscribe(
        [coreRef, onExit](const EmptyMessage&) {
            PartyGameCore* running = coreRef.get();
            // If the core is already gone the flag is false, so the exit counts as not ended by
            // the user.
            onExit(running && running->isEndedByStopButton());
        },
        ui->destroyCancellationToken());
    co_return true;
}

engine::Task<void> StandaloneGameHandOff::Close(BaseMetaGameViewManager& manager, Game game) {
    manager.ReactivateAfterMiniGame();
    co_await Unload(game->sceneName);
}

}  // namespace Fizzmoor::Common
