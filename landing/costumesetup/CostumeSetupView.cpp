/*
 * Runs the setup screen for two players and decides when it is over. OnCreated gives each
 * container the silhouette flag owned by this view, and OnStarted subscribes to both ready signals
 * of each player: dressing finished and silhouette state. Either signal leads to CheckAllReady,
 * which reads the current values of all four and starts the countdown once they agree. The debug
 * and config skips and the S key go straight to the same countdown, which sets setupState to Ready
 * at its end. Each frame also watches for an orientation change to refit the canvas scaler.
 */
#include "landing/costumesetup/CostumeSetupView.h"

#include "engine/async/Awaitables.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/UiSystem.h"
#include "foundation/config/GlobalConfig.h"
#include "foundation/config/PlatformUtils.h"
#include "foundation/devtools/DebugOptions.h"
#include "foundation/ui/AutoUpdateCanvasScalerByScreenOrientation.h"
#include "foundation/ui/ScreenOrientationUtil.h"
#include "landing/costumesetup/CostumeSetupPlayerContainer.h"
#include "landing/costumesetup/SetupHintController.h"

namespace Fizzmoor::Common {

namespace {

using Silhouette = SetupHintController::SilhouetteAnimationState;

// Upside-down portrait counts as portrait; any other value is handled as landscape.
bool IsPortrait(engine::ui::ScreenOrientation orientation) {
    return orientation == engine::ui::ScreenOrientation::Portrait ||
           orientation == engine::ui::ScreenOrientation::PortraitUpsideDown;
}

}  // namespace

void CostumeSetupView::OnCreated() {
    View::OnCreated();
    for (size_t i = 0; i < costumeContainers.size(); ++i) {
        if (CostumeSetupPlayerContainer* container = costumeContainers[i].get()) {
            // Must happen before the container places its costume parts: a part binds to the flag
            // held at that moment and would not notice a later replacement.
            container->silhouetteIsReady = isSilhouetteReadyForPlayer[i];
        }
    }
}

void CostumeSetupView::OnStarted() {
    View::OnStarted();
    if (!canvasScalerAutoUpdater) canvasScalerAutoUpdater = GetComponent<AutoUpdateCanvasScalerByScreenOrientation>();
    currentOrientation = ScreenOrientationUtil::orientation();
    UpdateCanvasScaler();
    const engine::CancellationToken lifetime = destroyCancellationToken();
    for (size_t i = 0; i < 2; ++i) {
        if (CostumeSetupPlayerContainer* container = costumeContainers[i].get()) {
            container->costumeReady.Subscribe([this](const bool&) { CheckAllReady(); }).AddTo(lifetime);
        }
        if (SetupHintController* hints = hintControllers[i].get()) {
            Flag flag = isSilhouetteReadyForPlayer[i];
            // Starts empty, so the first state received always writes the flag. Each player has
            // their own copy, shared with the callback to keep it alive between calls.
            auto last = std::make_shared<std::optional<Silhouette>>();
            hints->state
                .Subscribe([this, flag, last](const Silhouette& value) {
                    // The flag is written only when the state changes, and it falls back to false
                    // when a silhouette leaves Ready.
                    if (*last != value) {
                        *last = value;
                        *flag = value == Silhouette::Ready;
                    }
                    // Runs after the flag update, so parts have been told of Ready before a
                    // countdown can begin.
                    CheckAllReady();
                })
                .AddTo(lifetime);
        }
    }
    if (floorBoundary.build) engine::Instantiate(floorBoundary, &gameObject());
    const DebugOptions* debug = DebugOptions::Current();
    if ((debug && debug->skipCostumeSetup()) || GlobalConfig::instance().skipCostumeSetup) PlayCountdownAndAdvance();
}

void CostumeSetupView::CheckAllReady() {
    if (countdownStarted_) return;
    for (size_t i = 0; i < 2; ++i) {
        CostumeSetupPlayerContainer* container = costumeContainers[i].get();
        SetupHintController* hints = hintControllers[i].get();
        // Both players need a container and a hint controller; if one is missing, this check does
        // not start the countdown.
        if (!container || !hints || !container->costumeReady.Value() || hints->state.Value() != Silhouette::Ready) return;
    }
    PlayCountdownAndAdvance();
}

void CostumeSetupView::OnFrame() {
    View::OnFrame();
    const engine::ui::ScreenOrientation orientation = ScreenOrientationUtil::orientation();
    if (orientation != currentOrientation) {
        currentOrientation = orientation;
        UpdateCanvasScaler();
    }
    if constexpr (!PlatformUtils::isProduction && !PlatformUtils::isAppleBuild) {
        // Pressing S again during the countdown has no effect, because PlayCountdownAndAdvance
        // returns once it has started.
        if (setupState.Value() != State::Ready && engine::Input::KeyDown(engine::KeyCode::S)) PlayCountdownAndAdvance();
    }
}

void CostumeSetupView::UpdateCanvasScaler() {
    AutoUpdateCanvasScalerByScreenOrientation* updater = canvasScalerAutoUpdater.get();
    if (!updater) return;
    const glm::vec2 screen = engine::ui::UiSystem::screenSize();
    // Avoids dividing by a zero height, leaving the scaler as it was.
    if (!(screen.y > 0.0f)) return;
    const float ratio = screen.x / screen.y;
    if (IsPortrait(engine::ui::UiSystem::screenOrientation())) {
        // The limit is 9:16. A 1080 x 2400 screen has ratio 0.45 and gets 1; a 1536 x 2048 screen
        // has 0.75 and gets 0.
        updater->portraitMatch = ratio < 0.5625f ? 1.0f : 0.0f;
    } else {
        // The limit is 16:9. A 2048 x 1536 screen has ratio 1.33 and gets 0.5; a 2400 x 1080
        // screen has 2.22 and gets 1.
        updater->landscapeMatch = ratio < 1.7777778f ? 0.5f : 1.0f;
    }
    updater->UpdateCanvasScaler();
}

void CostumeSetupView::PlayCountdownAndAdvance() {
    if (countdownStarted_) return;
    // Set before the coroutine starts, so a further call cannot launch a second countdown.
    countdownStarted_ = true;
    Countdown().Forget("costume setup countdown");
}

engine::Task<void> CostumeSetupView::Countdown() {
    for (const auto& hints : hintControllers) {
        if (SetupHintController* controller = hints.get()) controller->gameObject().SetActive(false);
    }
    if (engine::GameObject* title = titleText.get()) title->SetActive(false);
    if (engine::GameObject* info = infoButton.get()) info->SetActive(false);
    float remaining = countdownDuration;
    // Counts in whole one-second waits, so 4.0 takes four of them; a fractional duration would be
    // rounded up.
    while (remaining > 0.0f) {
        co_await engine::Delay(1.0, destroyCancellationToken());
        remaining -= 1.0f;
    }
    setupState = State::Ready;
}

void CostumeSetupView::MoveCostumes(engine::Transform& targetParent) {
    for (const auto& entry : costumeContainers) {
        if (CostumeSetupPlayerContainer* container = entry.get()) container->transform().SetParent(&targetParent, true);
    }
}

void CostumeSetupView::DisableCostumesAppearInAnimations() {
    for (const auto& entry : costumeContainers) {
        // Reaches only parts already placed, so call it after dressing is complete if no part may
        // animate.
        if (CostumeSetupPlayerContainer* container = entry.get()) container->DisableCostumeEntryAnimations();
    }
}

}  // namespace Fizzmoor::Common
