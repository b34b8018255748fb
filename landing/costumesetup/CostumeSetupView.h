#pragma once

#include "engine/async/Task.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/reactive/ReactiveProperty.h"
#include "engine/ui/ScreenOrientation.h"
#include "foundation/messaging/AsyncMessageBroker.h"
#include "foundation/views/EmptyMessage.h"
#include "foundation/views/View.h"
#include "landing/costumesetup/CostumeSetupState.h"

#include <array>
#include <memory>

class AutoUpdateCanvasScalerByScreenOrientation;

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace Fizzmoor::Common {

class CostumeSetupPlayerContainer;
class SetupHintController;

// The two-player costume setup screen: both players are dressed by their containers while their
// silhouettes show what the camera misses; once both are dressed and both silhouettes are Ready
// the screen hides its hints and title, counts four seconds and sets setupState to Ready. The
// back key does not close it. Main thread.
class CostumeSetupView : public View {
public:
    using State = CostumeSetupState;
    using Flag = std::shared_ptr<engine::ReactiveProperty<bool>>;

    static constexpr float countdownDuration = 4.0f;

    // Index 0 player one, 1 player two.
    std::array<engine::Ref<CostumeSetupPlayerContainer>, 2> costumeContainers;
    std::array<engine::Ref<SetupHintController>, 2> hintControllers;
    engine::Ref<engine::GameObject> titleText;
    engine::Ref<engine::GameObject> infoButton;
    engine::Prefab floorBoundary;
    engine::Ref<AutoUpdateCanvasScalerByScreenOrientation> canvasScalerAutoUpdater;
    engine::ui::ScreenOrientation currentOrientation = engine::ui::ScreenOrientation::LandscapeLeft;
    engine::ReactiveProperty<State> setupState{State::AwaitingTrunk};
    AsyncMessageBroker<EmptyMessage> onTapInfoButton;
    AsyncMessageBroker<EmptyMessage> onTapBackButton;
    std::array<Flag, 2> isSilhouetteReadyForPlayer{std::make_shared<engine::ReactiveProperty<bool>>(false),
                                                   std::make_shared<engine::ReactiveProperty<bool>>(false)};

    void OnTapInfoButton() { onTapInfoButton.Publish(EmptyMessage{}); }
    void OnTapBackButton() { onTapBackButton.Publish(EmptyMessage{}); }
    // Re-parents both player containers (tags, parts, pose subscriptions) under the target.
    void MoveCostumes(engine::Transform& targetParent);
    void DisableCostumesAppearInAnimations();
    // Starts the countdown without waiting; at most once per screen.
    void PlayCountdownAndAdvance();
    bool countdownStarted() const { return countdownStarted_; }
    // The back key acts as the back button (the match leaves); the screen itself never closes on it.
    bool OnBackPressed() override {
        OnTapBackButton();
        return false;
    }

    void OnCreated() override;
    void OnStarted() override;
    void OnFrame() override;

private:
    engine::Task<void> Countdown();
    void CheckAllReady();
    void UpdateCanvasScaler();

    bool countdownStarted_ = false;
};

}  // namespace Fizzmoor::Common
