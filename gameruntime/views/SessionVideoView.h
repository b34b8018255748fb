#pragma once

#include "gameruntime/views/SessionVideoViewModel.h"
#include "engine/anim/Tween.h"
#include "engine/async/Task.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Subscription.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/video/VideoPlayer.h"
#include "foundation/ui/LoadingIndicator.h"
#include "foundation/views/View.h"

#include <memory>
#include <string_view>

namespace Fizzmoor::Common {

// Plays the recorded video of one play session: it finds the video (the model's URL, or the
// session's file), plays it with play and pause buttons, a progress bar that can be dragged, a
// speed button (1.0x, 1.5x, 2.0x, 0.5x, ...) and a tinted control overlay that hides itself
// 2.5 s after play starts, and offers sharing, saving to the gallery, deleting after a
// confirmation, and closing (left to the owner, which listens to the model's onTapClose).
// A video that cannot be found or opened leaves the loading indicator up and is logged.
// Main thread; waits are scaled game time.
class SessionVideoView : public View {
public:
    static constexpr const char* kShowTransition = "showTransition";
    static constexpr const char* kHideTransition = "hideTransition";
    // Frames the opening may take before the picture is shown anyway.
    static constexpr int kMaxOpenFrames = 10;
    static constexpr int kSettleMilliseconds = 250;
    static constexpr int kAutoHideMilliseconds = 2500;

    // Normalised 0..1.
    engine::Ref<engine::ui::Slider> scrubber;
    engine::Ref<engine::VideoPlayer> mediaPlayer;
    engine::Ref<engine::GameObject> videoDisplay;
    engine::Ref<engine::GameObject> playButton;
    engine::Ref<engine::GameObject> pauseButton;
    // The control overlay; owns the "showTransition" and "hideTransition" tweens.
    engine::Ref<engine::GameObject> tintedForeground;
    // Shows the rate in its child text.
    engine::Ref<engine::ui::Button> playerSpeedButton;
    engine::Ref<LoadingIndicator> loadingIndicator;
    // The user is dragging the progress bar: it follows the finger, not the player.
    bool videoIsJumping = false;
    bool videoIsPlaying = false;
    engine::Ref<engine::ui::Button> shareVideoButton;
    engine::Ref<engine::ui::Button> downloadButton;

    const std::shared_ptr<SessionVideoViewModel>& mModel() const { return mModel_; }
    void SetMModel(std::shared_ptr<SessionVideoViewModel> value) { mModel_ = std::move(value); }
    const std::shared_ptr<SessionVideoViewModel>& model() const { return mModel_; }
    // Stores the model and binds the share and download buttons' visibility to it.
    void SetModel(std::shared_ptr<SessionVideoViewModel> value);

    // Opens the model's video again and plays it; also called by the owner after SetModel.
    void SetupVideoPlayer();
    void PlayVideo();
    void PauseVideo();
    void OnPlayButtonPressed() { PlayVideo(); }
    void OnPauseButtonPressed() { PauseVideo(); }
    void OnVideoBackgroundPressed();
    void OnPlayerSpeedPressed();
    void OnShareButtonPressed();
    void OnDownloadButtonPressed();
    void OnDeletePressed();
    void OnClosePressed();
    void MuteVideo();
    void UnmuteVideo();

    // From the progress bar's VideoScrubber.
    void ScrubberOnPointerDown();
    void ScrubberOnDrag();
    void ScrubberOnPointerUp();

    void ShowTintedForeground();
    engine::Task<> HideTintedForeground();
    engine::Task<> PlayTintedForegroundTransition(bool isShow);
    void ShowPlayButton();
    void ShowPauseButton();
    // Among the tweens targeting `object`, the first whose id is `name`; null when none.
    static engine::TweenPtr GetTweenByName(const engine::Object* object, std::string_view name);

    void OnStarted() override;
    void OnFrame() override;
    void OnDestroyed() override;

    // Awaitable forms of the handlers above, for whoever needs their end.
    engine::Task<> SetupVideoPlayerAsync();
    engine::Task<> ShareAsync();
    engine::Task<> DownloadAsync();
    engine::Task<> ScrubberReleaseAsync();

private:
    int64_t ScrubbedFrame() const;
    engine::Task<> HideAfterPlay();

    std::shared_ptr<SessionVideoViewModel> mModel_;
    engine::SubscriptionBag modelBindings_;
};

}  // namespace Fizzmoor::Common
