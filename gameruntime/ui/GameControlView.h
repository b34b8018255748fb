#pragma once

#include "engine/anim/Tween.h"
#include "engine/async/Task.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/ui/CanvasGroup.h"
#include "foundation/views/View.h"
#include "gameruntime/ui/GameControlViewModel.h"

#include <memory>

// The thin screen laid over a running mini-game: a tap on its underlay fades in the overlay with
// the Stop button, which hides itself again after overlayAutoHideInterval seconds. Stop is
// reported on the model's onTapStopButton; the game's UI manager decides what it does.
//
// States: hidden (overlay inactive, alpha 0) -> fading in -> showing (auto-hide pending) ->
// fading out -> hidden. Main thread.
class GameControlView : public View {
public:
    static constexpr const char* kToggleOverlayInvoke = "ToggleOverlay";
    static constexpr float kWideAspect = 1.7777778f;  // 16:9

    GameControlView();

    // A plain overlay for scenes without their own: a canvas with a fade group for the stop button.
    static engine::Prefab DefaultTemplate();

    // The overlay's fade group (holds the Stop button).
    engine::Ref<engine::ui::CanvasGroup> overlay;
    float overlayFadeDuration = 0.35f;     // seconds
    float overlayAutoHideInterval = 5.0f;  // seconds

    // Assigning binds nothing further.
    const std::shared_ptr<GameControlViewModel>& model() const { return pModel; }
    void SetModel(std::shared_ptr<GameControlViewModel> value) { pModel = std::move(value); }

    bool isShowingOverlay() const { return mIsShowingOverlay; }

    // Returns at once; the fade runs on. Bound to the underlay's tap and re-invoked by the auto-hide.
    void ToggleOverlay();
    // Bound to the Stop button.
    void OnTapStopButton();

    // The back key neither closes this screen nor stops the game.
    bool OnBackPressed() override;
    void OnCreated() override;
    void OnStarted() override;

private:
    engine::Task<void> ToggleOverlayAsync();

    std::shared_ptr<GameControlViewModel> pModel;
    // Reused forward and backward; never auto-killed.
    engine::TweenPtr overlayFadeIn;
    bool mIsShowingOverlay = false;
};
