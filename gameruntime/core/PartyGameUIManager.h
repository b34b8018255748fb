#pragma once

#include "engine/async/Task.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "foundation/messaging/AsyncMessageBroker.h"
#include "foundation/util/GameState.h"
#include "foundation/views/EmptyMessage.h"
#include "foundation/views/ViewManager.h"
#include "gameruntime/setup/GameSetupViewModel.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace Lumo {
class CvDetectionManager;
}

class AlertDialogView;
class GameControlViewModel;

namespace Fizzmoor::Common {

class GameSetupView;
class PartyGameCore;

// The screen stack of a mini-game scene. Follows the core's state: on Setup it opens the
// body-positioning setup screen (or tells the core at once that setup is done when the scene's
// setup screen is inactive), on Playing the in-game control overlay, on Ended it publishes
// onExitGame, the one signal by which the landing takes the game back. It also decides what the
// stop button does. Main thread.
class PartyGameUIManager : public ViewManager {
public:
    enum class StopGameAlert : int32_t {
        BazaarParty = 0,  // ask with the end-game dialog first
        None = 1,         // stop at once
    };

    static constexpr const char* kStateLogPrefix = "State updated to ";
    static constexpr int kSortingOrderRaise = 10;

    engine::Ref<PartyGameCore> gameCore;
    // Already in the scene; inactive when the scene has no setup.
    engine::Ref<GameSetupView> gameSetupView;
    // Holds a GameControlView; made under this manager when play starts.
    engine::Prefab gameControlViewTemplate;
    // Handed to the setup model.
    engine::Ref<Lumo::CvDetectionManager> cvDetectionManager;
    // The party-match flow sets BazaarParty after loading the scene.
    StopGameAlert stopGameAlert = StopGameAlert::None;
    GameSetupViewModel::Config setupConfig;
    // Published when the core reaches Ended and when the player closes the setup screen.
    AsyncMessageBroker<EmptyMessage> onExitGame;

    engine::Task<void> OpenGameSetupView();
    engine::Task<void> OpenGameControlView();
    void OnTapGameControlViewStopButton();
    void OpenStopGameAlertView();
    void NavigateBackToHomeUIScene();
    void OnTapGameSummaryViewCloseButton() { NavigateBackToHomeUIScene(); }

    std::vector<TemplateField> TemplateFields() const override;
    void OnStarted() override;

private:
    // Handles the states of one subscription one at a time: a state that arrives while the
    // previous one is handled waits for it.
    struct SequentialStates {
        std::deque<GameState> pending;
        bool busy = false;
    };

    void SetupBindings();
    void SubscribeSequential(GameState wanted, std::function<engine::Task<void>()> handler);
    static engine::Task<void> Drain(std::shared_ptr<SequentialStates> queue, GameState wanted,
                                    std::function<engine::Task<void>()> handler);
    engine::Task<void> ConfirmStop(std::shared_ptr<engine::Ref<AlertDialogView>> dialog);
    engine::Task<void> CloseDialog(std::shared_ptr<engine::Ref<AlertDialogView>> dialog);

    std::shared_ptr<GameSetupViewModel> mSetupViewModel;
    std::vector<std::shared_ptr<GameControlViewModel>> mControlViewModels;
};

// The state's member name ("Initializing" ... "Ended"); the number as text otherwise.
std::string GameStateName(GameState state);

}  // namespace Fizzmoor::Common
