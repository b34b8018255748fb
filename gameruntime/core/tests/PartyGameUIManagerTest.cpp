/*
 * Checks how PartyGameUIManager turns the core's states into screens and the player's taps into
 * calls on the core. UiRig puts the manager and a setup screen into a CoreRig scene and counts the
 * exit messages. Setup opens the setup screen if it is active, Playing opens the control overlay,
 * and its stop button leads to StopGame, with a dialog in between if one is configured. The exit
 * message follows at Ended, or at once when the setup screen is closed. The last two tests look at
 * the overlay itself: its fading and hiding, and its scaling.
 */
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/UiSystem.h"
#include "foundation/views/AlertDialogView.h"
#include "gameruntime/setup/GameSetupView.h"
#include "gameruntime/core/PartyGameUIManager.h"
#include "gameruntime/core/tests/CoreRig.h"
#include "gameruntime/ui/GameControlView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace Fizzmoor::Common::testing {
namespace {

// Not zero, so that the test can tell raising the template's own order from replacing it.
constexpr int kTemplateSortingOrder = 3;

engine::Prefab ControlViewTemplate() {
    return engine::Prefab{"GameControlView", [](engine::GameObject& root) {
                              root.AddComponent<engine::ui::Canvas>().SetSortingOrder(kTemplateSortingOrder);
                              root.AddComponent<engine::ui::CanvasGroup>();
                              root.AddComponent<engine::ui::CanvasScaler>();
                              // The overlay has a canvas group of its own, apart from the one on
                              // the root. Fading and hiding it leaves the control view itself
                              // active.
                              engine::GameObject& overlay = engine::GameObject::Create("Overlay", &root);
                              root.AddComponent<GameControlView>().overlay =
                                  &overlay.AddComponent<engine::ui::CanvasGroup>();
                          }};
}

engine::Prefab DialogTemplate() {
    return engine::Prefab{"AlertDialog", [](engine::GameObject& root) {
                              root.AddComponent<engine::ui::Canvas>();
                              root.AddComponent<engine::ui::CanvasGroup>();
                              root.AddComponent<AlertDialogView>();
                          }};
}

struct UiRigOptions {
    bool setupViewActive = false;
    bool skipBothSetupStages = false;
    PartyGameUIManager::StopGameAlert stopGameAlert = PartyGameUIManager::StopGameAlert::None;
};

// A core rig with the UI manager and, under it, the setup screen.
struct UiRig {
    // Building the rig runs the extra callback, which sets manager and setupView, so the body can
    // already subscribe. Both the callback and the subscription hold this, so a UiRig must stay
    // where it was built.
    explicit UiRig(UiRigOptions ui = {}) : rig(Options(ui)) {
        manager->onExitGame.Subscribe([this](const EmptyMessage&) {
            ++exits;
            stateAtExit.push_back(rig.core->state.Value());
        });
    }

    RigOptions Options(const UiRigOptions& ui) {
        RigOptions options;
        // Some tests run for many seconds; a time limit would start the countdown in the middle of
        // them.
        options.enableTimeLimit = false;
        options.extra = [this, ui](engine::Scene& scene, PartyGameCore& core) {
            engine::GameObject& object = scene.CreateGameObject("PartyGameUIManager");
            object.AddComponent<engine::ui::Canvas>();
            manager = &object.AddComponent<PartyGameUIManager>();
            manager->gameCore = &core;
            manager->cvDetectionManager = core.detectionManager;
            manager->gameControlViewTemplate = ControlViewTemplate();
            manager->alertDialogTemplate = DialogTemplate();
            manager->stopGameAlert = ui.stopGameAlert;
            manager->setupConfig.skipCalibratingStage = ui.skipBothSetupStages;
            manager->setupConfig.skipStablizingStage = ui.skipBothSetupStages;
            engine::GameObject& setupObject = scene.CreateGameObject("GameSetupView", &object);
            setupObject.AddComponent<engine::ui::Canvas>();
            setupObject.AddComponent<engine::ui::CanvasGroup>();
            setupView = &setupObject.AddComponent<GameSetupView>();
            // Tests look at the setup screen after it may have closed, so the object has to
            // outlive its closing for the pointer to stay valid.
            setupView->destroyWhenClosed = false;
            // This is the switch between the two ways into play: with an inactive screen the
            // manager reports the setup as done itself, with an active one it waits for the screen
            // to complete.
            setupObject.SetActive(ui.setupViewActive);
            manager->gameSetupView = setupView;
        };
        return options;
    }

    // The manager itself reports setup done (no active setup screen): play starts a frame after
    // the first camera frame.
    void StartPlaying() {
        rig.Run();
        rig.CameraFrame();
        rig.Run();
    }

    // Gives null when the top view is something else, such as the stop dialog. Tests therefore
    // fetch the control view before they tap stop and keep the pointer.
    GameControlView* ControlView() const { return dynamic_cast<GameControlView*>(manager->TopView()); }

    PartyGameUIManager* manager = nullptr;
    GameSetupView* setupView = nullptr;
    int exits = 0;
    std::vector<GameState> stateAtExit;
    // Has to stay the last member. Its construction writes manager and setupView, and if they were
    // declared after it, their own initializers would run later and set them back to null. It is
    // also destroyed first, while the counters its subscription writes to still exist.
    CoreRig rig;
};

TEST(PartyGameUIManagerTest, WithoutActiveSetupViewPlayStartsOneFrameAfterTheFirstCameraFrame) {
    UiRig ui;
    ui.rig.Run();
    EXPECT_TRUE(ui.setupView->hideCloseButton);
    int cameraFrame = ui.rig.frame;
    ui.rig.CameraFrame();
    EXPECT_EQ(ui.rig.core->state.Value(), GameState::Setup);
    ui.rig.Run();
    ASSERT_EQ(ui.rig.core->state.Value(), GameState::Playing);
    EXPECT_EQ(ui.rig.First(GameState::Playing)->frame, cameraFrame + 1);
    // The model is set when the screen opens, so null means it has not been opened. The tests
    // below use it the same way.
    EXPECT_EQ(ui.setupView->model(), nullptr) << "the setup screen never opened";

    GameControlView* control = ui.ControlView();
    ASSERT_NE(control, nullptr) << "the control overlay opens on Playing";
    EXPECT_EQ(ui.manager->viewStack.size(), 1u) << "once per Playing";
    EXPECT_EQ(control->canvas()->sortingOrder() >= kTemplateSortingOrder + PartyGameUIManager::kSortingOrderRaise, true);
    ASSERT_NE(control->model(), nullptr);
    // One log line per state, although the channel delivers Initializing more than once.
    for (const char* state : {"Initializing", "Setup", "Playing"}) {
        EXPECT_EQ(ui.rig.test->log().Count(engine::LogLevel::Info, std::string("State updated to ") + state), 1) << state;
    }
}

TEST(PartyGameUIManagerTest, SetupScreenOpensOnSetupAndItsCompletionStartsPlay) {
    UiRigOptions options;
    options.setupViewActive = true;
    UiRig ui(options);
    ui.rig.Run();
    EXPECT_EQ(ui.setupView->model(), nullptr) << "not before Setup";
    ui.rig.CameraFrame();
    ASSERT_NE(ui.setupView->model(), nullptr);
    EXPECT_EQ(ui.manager->TopView(), ui.setupView);
    auto events = ui.rig.EventNames();
    EXPECT_NE(std::find(events.begin(), events.end(), "start_game_setup"), events.end());

    ui.rig.Run(4);
    EXPECT_EQ(ui.rig.core->state.Value(), GameState::Setup) << "waits for the setup to complete";
    // Holds the model by shared pointer, so it can still be asked after completion has closed the
    // screen. Writing Completed cancels its source at once, while Playing follows in the next
    // frame.
    std::shared_ptr<GameSetupViewModel> model = ui.setupView->model();
    model->setupStage = GameSetupViewModel::SetupStage::Completed;
    EXPECT_TRUE(model->cancellationSource.IsCancellationRequested());
    ui.rig.Run();
    EXPECT_EQ(ui.rig.core->state.Value(), GameState::Playing);
    EXPECT_NE(ui.ControlView(), nullptr);
    EXPECT_EQ(ui.exits, 0);
}

TEST(PartyGameUIManagerTest, ClosingTheSetupScreenLeavesTheSceneInSetup) {
    UiRigOptions options;
    options.setupViewActive = true;
    UiRig ui(options);
    ui.rig.Run();
    ui.rig.CameraFrame();
    ASSERT_NE(ui.setupView->model(), nullptr);
    ui.setupView->model()->onTapCloseButton.Publish(std::monostate{});
    EXPECT_EQ(ui.exits, 1);
    // The exit is published in Setup and the core is not moved on: leaving the scene is up to
    // whoever receives the message.
    EXPECT_EQ(ui.stateAtExit, (std::vector<GameState>{GameState::Setup}));
    ui.rig.Run(3);
    EXPECT_EQ(ui.rig.core->state.Value(), GameState::Setup);
}

TEST(PartyGameUIManagerTest, BothSetupSkipsOpenTheSetupScreenAtStart) {
    UiRigOptions options;
    options.setupViewActive = true;
    options.skipBothSetupStages = true;
    UiRig ui(options);
    ui.rig.Run();
    EXPECT_EQ(ui.rig.core->state.Value(), GameState::Initializing);
    EXPECT_NE(ui.setupView->model(), nullptr) << "opened before the first camera frame";
}

TEST(PartyGameUIManagerTest, StopButtonWithoutAlertStopsAtOnceAndExitIsPublishedOnceAtEnded) {
    UiRig ui;
    ui.StartPlaying();
    GameControlView* control = ui.ControlView();
    ASSERT_NE(control, nullptr);
    control->OnTapStopButton();
    EXPECT_EQ(ui.rig.core->state.Value(), GameState::Ending);
    EXPECT_TRUE(ui.rig.core->isEndedByStopButton());
    EXPECT_EQ(ui.exits, 0);
    ASSERT_TRUE(ui.rig.RunUntil(GameState::Ended));
    // Five more seconds in Ended, to catch a second exit message.
    ui.rig.Run(20);
    EXPECT_EQ(ui.exits, 1);
    EXPECT_EQ(ui.stateAtExit, (std::vector<GameState>{GameState::Ended}));
}

TEST(PartyGameUIManagerTest, PartyStopButtonAsksFirst) {
    for (bool confirm : {true, false}) {
        SCOPED_TRACE(confirm ? "confirm" : "stay");
        UiRigOptions options;
        options.stopGameAlert = PartyGameUIManager::StopGameAlert::BazaarParty;
        UiRig ui(options);
        ui.StartPlaying();
        // A tap with the alert configured opens the dialog on top of the control view and leaves
        // the game running beneath it. The left button confirms the stop, the right one goes back
        // to the game.
        ui.rig.Run(2);
        GameControlView* control = ui.ControlView();
        ASSERT_NE(control, nullptr);
        control->OnTapStopButton();
        EXPECT_EQ(ui.rig.core->state.Value(), GameState::Playing) << "nothing before the answer";
        auto* dialog = dynamic_cast<AlertDialogView*>(ui.manager->TopView());
        ASSERT_NE(dialog, nullptr);
        ui.rig.Run(2);
        if (confirm) {
            dialog->OnTapLeftButton();
        } else {
            dialog->OnTapRightButton();
        }
        ui.rig.Run(4);
        EXPECT_EQ(ui.manager->TopView(), static_cast<View*>(control)) << "the dialog has closed";
        // Looks for Ending in the record, not in the current state: four frames are 1 s, and a
        // game stopped at once needs 0.75 s to reach Ended, so it may have moved on already.
        EXPECT_EQ(ui.rig.First(GameState::Ending) != nullptr, confirm);
        EXPECT_EQ(ui.rig.core->state.Value() == GameState::Playing, !confirm);
        EXPECT_EQ(ui.rig.core->isEndedByStopButton(), confirm);
        auto events = ui.rig.EventNames();
        EXPECT_EQ(std::count(events.begin(), events.end(), "metagame_ended_early"), confirm ? 1 : 0);
    }
}

TEST(PartyGameUIManagerTest, ConfirmedStopDuringTheCountdownIsRefusedByTheCore) {
    UiRigOptions options;
    options.stopGameAlert = PartyGameUIManager::StopGameAlert::BazaarParty;
    UiRig ui(options);
    ui.StartPlaying();
    GameControlView* control = ui.ControlView();
    ASSERT_NE(control, nullptr);
    control->OnTapStopButton();
    auto* dialog = dynamic_cast<AlertDialogView*>(ui.manager->TopView());
    ASSERT_NE(dialog, nullptr);
    ui.rig.Run(2);
    // The game moves on while the dialog is open. The answer then arrives in a state that StopGame
    // refuses, and the dialog must still close properly. The 1 s run afterwards is well inside the
    // 5 s countdown.
    ui.rig.core->StartCountdown();
    dialog->OnTapLeftButton();
    ui.rig.Run(4);
    EXPECT_EQ(ui.rig.core->state.Value(), GameState::CountingDown);
    EXPECT_EQ(ui.rig.test->log().Count(engine::LogLevel::Error, PartyGameCore::kStopGameError), 1);
    EXPECT_EQ(ui.manager->TopView(), static_cast<View*>(control)) << "the overlay stays";
}

TEST(GameControlViewTest, OverlayFadesInHidesItselfAndIgnoresBack) {
    UiRig ui;
    ui.StartPlaying();
    GameControlView* control = ui.ControlView();
    ASSERT_NE(control, nullptr);
    engine::ui::CanvasGroup* overlay = control->overlay.get();
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(control->OnBackPressed());
    EXPECT_FALSE(overlay->gameObject().activeSelf());

    control->ToggleOverlay();
    EXPECT_TRUE(overlay->gameObject().activeSelf());
    // Two frames are 0.5 s, enough for the fade; one frame of 0.25 s would leave it unfinished.
    ui.rig.Run(2);  // the 0.35 s fade
    EXPECT_TRUE(control->isShowingOverlay());
    EXPECT_FLOAT_EQ(overlay->alpha(), 1.0f);
    ui.rig.RunSeconds(5.0);  // auto-hide after 5 s, then the fade out
    ui.rig.Run(2);
    EXPECT_FALSE(control->isShowingOverlay());
    EXPECT_FALSE(overlay->gameObject().activeSelf());

    control->ToggleOverlay();
    ui.rig.Run(4);  // 1 s: showing
    ASSERT_TRUE(control->isShowingOverlay());
    control->ToggleOverlay();  // hides at once; the pending auto-hide is cancelled
    ui.rig.Run(2);
    EXPECT_FALSE(overlay->gameObject().activeSelf());
    // The auto-hide works by toggling, so one left over from the first showing would bring the
    // overlay back. 10 s is well past its 5 s.
    ui.rig.RunSeconds(10.0);
    EXPECT_FALSE(overlay->gameObject().activeSelf()) << "no auto-hide toggled it back";
    EXPECT_FALSE(control->isShowingOverlay());

    control->ToggleOverlay();
    // The second toggle is ignored during the fade, so the overlay ends up shown and a single
    // auto-hide is pending.
    control->ToggleOverlay();  // while fading in: the same fade runs on
    ui.rig.Run(2);
    EXPECT_TRUE(control->isShowingOverlay());
    ui.rig.RunSeconds(5.0);
    ui.rig.Run(2);
    EXPECT_FALSE(overlay->gameObject().activeSelf()) << "hidden once by the auto-hide";
    ui.rig.RunSeconds(10.0);
    EXPECT_FALSE(overlay->gameObject().activeSelf()) << "and not shown again";
}

TEST(GameControlViewTest, ScalerMatchesWidthBelowSixteenByNine) {
    struct Case {
        glm::vec2 screen;
        float match;
    };
    // 1280 by 1024 is 1.25 and thus narrower than 16:9, about 1.78, so the width decides (0).
    // Exactly 16:9 already counts as wide, as does 2560 by 1080 with about 2.37, and the height
    // decides (1).
    const Case cases[] = {{{1280.0f, 1024.0f}, 0.0f}, {{1920.0f, 1080.0f}, 1.0f}, {{2560.0f, 1080.0f}, 1.0f}};
    // The screen size belongs to the whole UI system, not to a rig, so it is put back at the end
    // for the tests that follow. Inside the loop it is set before the rig is built, so the view
    // opens at that size.
    const glm::vec2 previous = engine::ui::UiSystem::screenSize();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen.x);
        engine::ui::UiSystem::SetScreenSize(c.screen);
        UiRig ui;
        ui.StartPlaying();
        ui.rig.Run();
        GameControlView* control = ui.ControlView();
        ASSERT_NE(control, nullptr);
        EXPECT_FLOAT_EQ(control->GetComponent<engine::ui::CanvasScaler>()->matchWidthOrHeight(), c.match);
    }
    engine::ui::UiSystem::SetScreenSize(previous);
}

}  // namespace
}  // namespace Fizzmoor::Common::testing
