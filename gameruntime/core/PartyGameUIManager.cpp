/*
 * Turns the core's state changes into screens and the taps on those screens back into calls on the
 * core. On start it subscribes to the state: Setup opens the setup screen, whose completion lets
 * the core go on to Playing; Playing opens the control screen with the stop button; Ended
 * announces the exit. Opening a view is a coroutine, so the two screen handlers run through queues
 * that finish one opening before looking at the next state. Callbacks that can fire late look up
 * the core, the view or the model again and do nothing once it is gone.
 */
#include "gameruntime/core/PartyGameUIManager.h"

#include "buildingblocks/kit/AudioSourceManager.h"
#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "foundation/analytics/AnalyticsManager.h"
#include "foundation/views/AlertDialogView.h"
#include "foundation/views/AlertDialogViewModel.h"
#include "gameruntime/core/PartyGameCore.h"
#include "gameruntime/setup/GameSetupView.h"
#include "gameruntime/ui/GameControlView.h"
#include "gameruntime/ui/GameControlViewModel.h"

#include <string>

namespace Fizzmoor::Common {
namespace {

constexpr const char* kPartyGameUIManagerLogPrefix = "PartyGameUIManager: ";

// Relative to the current order, so a second call on the same view raises it again. A view without
// a canvas is left as it is.
void RaiseSortingOrder(View& view) {
    if (engine::ui::Canvas* canvas = view.canvas()) {
        canvas->SetSortingOrder(canvas->sortingOrder() + PartyGameUIManager::kSortingOrderRaise);
    }
}

}  // namespace

std::string GameStateName(GameState state) {
    switch (state) {
        case GameState::Initializing: return "Initializing";
        case GameState::Setup: return "Setup";
        case GameState::Playing: return "Playing";
        case GameState::CountingDown: return "CountingDown";
        case GameState::Ending: return "Ending";
        case GameState::Ended: return "Ended";
    }
    // Reached only by a value outside the enumerators, for example one made by a cast; it is then
    // logged as its number.
    return std::to_string(static_cast<int32_t>(state));
}

std::vector<ViewManager::TemplateField> PartyGameUIManager::TemplateFields() const {
    return {{typeid(GameControlView), &gameControlViewTemplate}};
}

void PartyGameUIManager::OnStarted() {
    ViewManager::OnStarted();
    SetupBindings();
    if (GameSetupView* setupView = gameSetupView.get()) setupView->UpdateCloseButtonVisibility(false);
}

void PartyGameUIManager::SetupBindings() {
    PartyGameCore* core = gameCore.get();
    if (!core) {
        engine::LogError(std::string(kPartyGameUIManagerLogPrefix) + "gameCore is not set; the scene is never left");
        return;
    }
    // Both flags are needed to open the setup at once, without waiting for the core to reach
    // Setup. With only one of them set, the screen still waits for that state.
    if (setupConfig.skipCalibratingStage && setupConfig.skipStablizingStage) {
        OpenGameSetupView().Forget("PartyGameUIManager.OpenGameSetupView");
    } else {
        SubscribeSequential(GameState::Setup, [this] { return OpenGameSetupView(); });
    }
    SubscribeSequential(GameState::Playing, [this] { return OpenGameControlView(); });
    // Subscribed directly rather than through a queue, so the exit is announced inside the
    // assignment of Ended, even while a screen is still opening.
    core->state
        .Subscribe([this](const GameState& value) {
            if (value == GameState::Ended) NavigateBackToHomeUIScene();
        })
        .AddTo(destroyCancellationToken());
    core->state
        .Subscribe([](const GameState& value) { engine::LogInfo(kStateLogPrefix + GameStateName(value)); })
        .AddTo(destroyCancellationToken());
}

// Each call makes its own queue, so a setup screen that is still opening does not delay the
// handler for Playing. The listener and the running Drain share ownership of the queue.
void PartyGameUIManager::SubscribeSequential(GameState wanted, std::function<engine::Task<void>()> handler) {
    auto queue = std::make_shared<SequentialStates>();
    gameCore->state
        .Subscribe([queue, wanted, handler](const GameState& value) {
            queue->pending.push_back(value);
            // A running Drain picks the new value up in its loop. Example: Setup arrives and its
            // handler suspends; a second Setup is only queued, and its screen opens after the
            // first handler has finished.
            if (queue->busy) return;
            queue->busy = true;
            Drain(queue, wanted, handler).Forget("PartyGameUIManager state handler");
        })
        .AddTo(destroyCancellationToken());
}

// The parameters are taken by value because the coroutine outlives the listener call that starts
// it; references could dangle after the first suspension.
engine::Task<void> PartyGameUIManager::Drain(std::shared_ptr<SequentialStates> queue, GameState wanted,
                                             std::function<engine::Task<void>()> handler) {
    while (!queue->pending.empty()) {
        GameState value = queue->pending.front();
        queue->pending.pop_front();
        if (value != wanted) continue;
        // Failures are caught per value so that the loop still reaches the reset of busy. If one
        // escaped, busy would stay true and later states would pile up unhandled.
        try {
            co_await handler();
        } catch (const engine::OperationCanceledException&) {
            // The manager went away while the screen opened.
        } catch (const std::exception& error) {
            engine::LogError(std::string(kPartyGameUIManagerLogPrefix) + "handling " + GameStateName(value) + " failed: " + error.what());
        }
    }
    queue->busy = false;
}

// Without an active setup view the setup counts as done at once, and no setup start is reported to
// analytics.
engine::Task<void> PartyGameUIManager::OpenGameSetupView() {
    PartyGameCore* core = gameCore.get();
    if (!core) co_return;
    GameSetupView* setupView = gameSetupView.get();
    if (!setupView || !setupView->gameObject().activeInHierarchy()) {
        core->OnInitialSetupDone();
        co_return;
    }
    if (core->activity) AnalyticsManager::shared().StartGameSetup(*core->activity);
    RaiseSortingOrder(*setupView);

    // A model left from an earlier opening is cancelled before it is replaced, so two setups do
    // not run side by side.
    if (mSetupViewModel) mSetupViewModel->cancellationSource.Cancel();
    auto model = std::make_shared<GameSetupViewModel>(setupConfig, core->activity, cvDetectionManager.get());
    mSetupViewModel = model;
    // The listeners below are stored in the model itself; a strong pointer in them would make the
    // model keep itself alive.
    std::weak_ptr<GameSetupViewModel> weakModel = model;
    engine::CancellationToken lifetime = destroyCancellationToken();
    engine::Ref<GameSetupView> viewRef = setupView;
    model->setupStage
        .Subscribe([this, weakModel, viewRef](const GameSetupViewModel::SetupStage& stage) {
            if (stage != GameSetupViewModel::SetupStage::Completed) return;
            if (auto live = weakModel.lock()) live->cancellationSource.Cancel();
            // The closing is not awaited: the core is told right away and sets Playing one frame
            // later, whether or not the view has finished closing.
            if (GameSetupView* view = viewRef.get()) CloseView(view).Forget("PartyGameUIManager.CloseView");
            if (PartyGameCore* liveCore = gameCore.get()) liveCore->OnInitialSetupDone();
        })
        .AddTo(lifetime);
    model->onTapCloseButton.Subscribe(
        [this, weakModel](const std::monostate&) {
            if (auto live = weakModel.lock()) live->cancellationSource.Cancel();
            NavigateBackToHomeUIScene();
        },
        lifetime);
    model->playAudio.Subscribe(
        [this](const std::shared_ptr<engine::AudioClip>& clip) {
            PartyGameCore* liveCore = gameCore.get();
            Rhythm::AudioSourceManager* audio = liveCore ? liveCore->audioSourceManager.get() : nullptr;
            engine::AudioSource* effects = audio ? audio->soundEffect.get() : nullptr;
            if (effects && clip) effects->PlayOneShot(clip);
        },
        lifetime);

    // Bound after the subscriptions above, so a stage, tap or sound raised during binding already
    // has its listener.
    setupView->SetupBindings(model);
    co_await OpenView(setupView, false);
}

// Builds a new view and model for each Playing it handles, as a child of this object. The await at
// the end keeps the queue busy until the view is open.
engine::Task<void> PartyGameUIManager::OpenGameControlView() {
    if (!gameControlViewTemplate.build) {
        engine::LogError(std::string(kPartyGameUIManagerLogPrefix) + "gameControlViewTemplate is not set; no stop button");
        co_return;
    }
    engine::GameObject& object = engine::Instantiate(gameControlViewTemplate, &gameObject());
    GameControlView* view = object.GetComponent<GameControlView>();
    if (!view) {
        engine::LogError(std::string(kPartyGameUIManagerLogPrefix) + "the control view template carries no GameControlView");
        // The instance already exists at this point, so it is removed rather than left in the
        // scene without a usable view.
        engine::Destroy(&object);
        co_return;
    }
    RaiseSortingOrder(*view);
    auto model = std::make_shared<GameControlViewModel>();
    view->SetModel(model);
    mControlViewModels.push_back(model);
    model->onTapStopButton.Subscribe([this](const EmptyMessage&) { OnTapGameControlViewStopButton(); },
                                     destroyCancellationToken());
    co_await OpenView(view, true);
}

void PartyGameUIManager::OnTapGameControlViewStopButton() {
    PartyGameCore* core = gameCore.get();
    if (!core) return;
    switch (stopGameAlert) {
        case StopGameAlert::None: core->StopGame(true); return;
        case StopGameAlert::BazaarParty: OpenStopGameAlertView(); return;
    }
}

void PartyGameUIManager::OpenStopGameAlertView() {
    // The callbacks must be handed over before the dialog exists, so they share this slot, which
    // is filled once the view is known.
    auto dialog = std::make_shared<engine::Ref<AlertDialogView>>();
    engine::Ref<PartyGameUIManager> self = this;
    auto model = AlertDialogViewModel::BazaarPartyEndGameAlert(
        [self, dialog] {
            if (PartyGameUIManager* manager = self.get()) manager->ConfirmStop(dialog).Forget("PartyGameUIManager.ConfirmStop");
        },
        [self, dialog] {
            if (PartyGameUIManager* manager = self.get()) manager->CloseDialog(dialog).Forget("PartyGameUIManager.CloseDialog");
        });
    engine::Task<AlertDialogView*> opening = OpenAlertDialog(model, false);
    // On the stack before its fade: a tap during the fade finds it.
    if (auto* top = dynamic_cast<AlertDialogView*>(TopView())) *dialog = top;
    // Task and slot are passed as parameters, which the coroutine frame keeps. Captures would die
    // with the temporary lambda at the end of this statement, while the coroutine may still be
    // suspended.
    [](engine::Task<AlertDialogView*> task, std::shared_ptr<engine::Ref<AlertDialogView>> slot) -> engine::Task<void> {
        AlertDialogView* opened = co_await task;
        if (opened) *slot = opened;
    }(std::move(opening), dialog)
        .Forget("PartyGameUIManager.OpenStopGameAlertView");
}

// Reports the early end first, then closes the dialog, then stops the game. StopGame acts only in
// Playing, so if the state has moved on while the dialog was open, for example to CountingDown,
// the confirmation only logs an error.
engine::Task<void> PartyGameUIManager::ConfirmStop(std::shared_ptr<engine::Ref<AlertDialogView>> dialog) {
    engine::Ref<PartyGameUIManager> self = this;
    if (PartyGameCore* core = gameCore.get(); core && core->activity) {
        AnalyticsManager::shared().TrackMetagameEndedEarly(core->activity->id);
    }
    if (AlertDialogView* view = dialog->get()) co_await view->Close();
    // The manager may have been destroyed during the close. The local reference lives in the
    // coroutine frame and can still be tested, whereas members must not be touched before this
    // check.
    if (!self) co_return;
    if (PartyGameCore* core = gameCore.get()) core->StopGame(true);
}

engine::Task<void> PartyGameUIManager::CloseDialog(std::shared_ptr<engine::Ref<AlertDialogView>> dialog) {
    if (AlertDialogView* view = dialog->get()) co_await view->Close();
}

// Only publishes the event; changing the scene is left to its subscribers.
void PartyGameUIManager::NavigateBackToHomeUIScene() {
    onExitGame.Publish(EmptyMessage{});
}

}  // namespace Fizzmoor::Common
