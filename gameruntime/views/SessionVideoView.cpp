/*
 * Plays the recorded video of a session and handles its controls. On start the view asks its model
 * for the address, opens the player and swaps the loading indicator for the picture; after that
 * OnFrame moves the scrubber along with playback, except while the user is dragging it. Button
 * handlers start tasks that run on their own and report under a name, so the callers do not wait.
 * Taps on share, download, delete and close are published through the model, and the video is
 * paused while sharing or saving runs. The model has to be set before start, or nothing is played.
 */
#include "gameruntime/views/SessionVideoView.h"

#include "engine/anim/Tweens.h"
#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "foundation/views/AlertDialogView.h"
#include "foundation/views/AlertDialogViewModel.h"
#include "foundation/views/ViewManager.h"
#include "media/sharing/VideoShareUtils.h"

#include <fmt/format.h>

#include <cmath>
#include <exception>
#include <functional>
#include <string>

namespace Fizzmoor::Common {

namespace {

constexpr const char* kLogPrefix = "SessionVideoView: ";
constexpr float kWideScreen = 1.7777778f;

void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (object) object->SetActive(active);
}

// A dialog's button: closes the dialog once its opening has completed, then runs `then`.
engine::Task<> CloseWhenOpen(std::shared_ptr<std::optional<engine::Task<AlertDialogView*>>> opening,
                             std::function<void()> then) {
    // The optional is filled after the dialog's callbacks have been made, hence the shared pointer
    // and the double check. If opening fails, the exception leaves here and `then` does not run.
    if (opening && *opening) {
        engine::Ref<AlertDialogView> dialog(co_await **opening);
        if (dialog) co_await dialog->Close();
    }
    if (then) then();
}

}  // namespace

void SessionVideoView::SetModel(std::shared_ptr<SessionVideoViewModel> value) {
    // The old subscriptions go first, so that a replaced model can no longer switch the buttons.
    modelBindings_.Dispose();
    mModel_ = std::move(value);
    if (!mModel_) return;
    // The callbacks hold Refs to the buttons instead of the view, and test them because a button
    // may be destroyed earlier. The Refs are copied now, so the button fields must be assigned
    // before the model is set.
    engine::Ref<engine::ui::Button> share = shareVideoButton;
    engine::Ref<engine::ui::Button> download = downloadButton;
    modelBindings_.Add(mModel_->showShareVideoButton.Subscribe([share](const bool& shown) {
        if (share) share->gameObject().SetActive(shown);
    }));
    modelBindings_.Add(mModel_->showDownloadButton.Subscribe([download](const bool& shown) {
        if (download) download->gameObject().SetActive(shown);
    }));
}

void SessionVideoView::OnStarted() {
    View::OnStarted();
    videoIsPlaying = false;
    SetActive(tintedForeground, false);
    SetActive(playButton, false);
    SetActive(pauseButton, false);
    SetupVideoPlayer();
}

void SessionVideoView::OnDestroyed() {
    modelBindings_.Dispose();
    View::OnDestroyed();
}

void SessionVideoView::SetupVideoPlayer() { SetupVideoPlayerAsync().Forget("SessionVideoView.SetupVideoPlayer"); }

engine::Task<> SessionVideoView::SetupVideoPlayerAsync() {
    const engine::CancellationToken token = destroyCancellationToken();
    // Picture hidden, indicator shown: each early return below leaves the view in this loading
    // state.
    SetActive(videoDisplay, false);
    if (loadingIndicator) loadingIndicator->gameObject().SetActive(true);
    // A copy of its own keeps the model alive across the waits, even if SetModel replaces it
    // meanwhile.
    std::shared_ptr<SessionVideoViewModel> model = mModel_;
    if (!model) {
        engine::LogError(std::string(kLogPrefix) + "no model to play");
        co_return;
    }
    std::optional<std::string> url;
    try {
        url = co_await model->GetVideoUrl();
    } catch (const engine::OperationCanceledException&) {
        // Caught ahead of the general handler, so that a cancelled lookup is passed on instead of
        // logged as a failure.
        throw;
    } catch (const std::exception& error) {
        engine::LogError(std::string(kLogPrefix) + "the video of session " + model->sessionLocalId +
                         " could not be looked up: " + error.what());
        co_return;
    }
    // The lookup may resume on another thread, and the code below touches scene objects.
    co_await engine::SwitchToMainThread(token);
    if (!url) {
        engine::LogWarning(std::string(kLogPrefix) + "no video for session " + model->sessionLocalId);
        co_return;
    }
    engine::VideoPlayer* player = mediaPlayer.get();
    if (!player) {
        engine::LogError(std::string(kLogPrefix) + "no media player");
        co_return;
    }
    player->SetUrl(*url);
    // Three states: empty while the opening is pending, then true or false. It is shared because
    // the opening task can outlive this coroutine.
    auto opened = std::make_shared<std::optional<bool>>();
    if (url->find("://") == std::string::npos) {
        // A file on this device opens at once; only a stream's connection is worth a worker.
        *opened = player->Prepare();
        if (**opened) player->Play();
    } else {
        // Everything comes in as a parameter: the captures of a lambda coroutine live in the
        // lambda object, which is gone after this statement, while the parameters live in the
        // coroutine itself.
        auto open = [](engine::Ref<engine::VideoPlayer> target, std::string address,
                       std::shared_ptr<std::optional<bool>> result) -> engine::Task<> {
            const bool ok = co_await target->PrepareAsync();
            *result = ok;
            engine::VideoPlayer* p = target.get();
            // The player may have been destroyed or given another address during the connection; a
            // late result must not start playback then.
            if (!p || p->url() != address) co_return;
            if (ok) p->Play();
        }(engine::Ref<engine::VideoPlayer>(player), *url, opened);
        open.Forget("SessionVideoView.Open");
    }
    // Ends when the player can play, when the opening has failed, or after kMaxOpenFrames frames.
    // Running out of frames is not treated as a failure: the picture is then shown with the
    // opening still pending.
    for (int i = 0; i < kMaxOpenFrames && !(mediaPlayer && mediaPlayer->canPlay()) && !(opened->has_value() && !**opened);
         ++i) {
        co_await engine::NextFrame(token);
    }
    if (opened->has_value() && !**opened) {
        // Reported as playing, a dead video would leave the screen blank: the loading stays instead.
        engine::LogError(std::string(kLogPrefix) + "the video " + *url + " of session " + model->sessionLocalId +
                         " cannot be opened");
        co_return;
    }
    // Dividing by 1000.0 keeps the fraction of a second: 250 ms would give 0.25, where
    // whole-number division would give 0.
    co_await engine::Delay(kSettleMilliseconds / 1000.0, token);
    if (loadingIndicator) loadingIndicator->gameObject().SetActive(false);
    SetActive(videoDisplay, true);
    videoIsPlaying = true;
}

void SessionVideoView::OnFrame() {
    View::OnFrame();
    if (auto* scaler = GetComponent<engine::ui::CanvasScaler>()) {
        const glm::vec2 screen = engine::ui::UiSystem::screenSize();
        // A screen narrower than 16:9 gets 0, others 1: 1920 x 1200 is 1.6 and gives 0, 2400 x
        // 1080 is about 2.22 and gives 1. A height of zero is skipped to avoid the division.
        if (screen.y > 0.0f) scaler->SetMatchWidthOrHeight(screen.x / screen.y < kWideScreen ? 0.0f : 1.0f);
    }
    // During a jump the user's finger sets the scrubber, and writing the playback position would
    // pull it away.
    if (videoIsJumping || !mediaPlayer || !scrubber) return;
    const int64_t current = mediaPlayer->frame();
    const int64_t max = mediaPlayer->frameCount() - 1;
    // Frames count from 0, so the last of 301 is 300, and frame 75 puts the scrubber at 0.25. An
    // empty video gives max = -1 and is skipped, as is frame 0.
    if (max >= current && max > 0 && current > 0) {
        scrubber->SetNormalizedValue(static_cast<float>(static_cast<double>(current) / static_cast<double>(max)));
    }
}

int64_t SessionVideoView::ScrubbedFrame() const {
    if (!scrubber || !mediaPlayer) return 0;
    // The reverse of the calculation in OnFrame, cut down to a whole frame: 0.5 of 300 frames is
    // 149.5, which gives 149.
    return static_cast<int64_t>(scrubber->normalizedValue() * static_cast<float>(mediaPlayer->frameCount() - 1));
}

void SessionVideoView::ScrubberOnPointerDown() {
    PauseVideo();
    videoIsJumping = true;
}

void SessionVideoView::ScrubberOnDrag() {
    if (mediaPlayer) mediaPlayer->SetFrame(ScrubbedFrame());
    videoIsJumping = true;
}

void SessionVideoView::ScrubberOnPointerUp() { ScrubberReleaseAsync().Forget("SessionVideoView.ScrubberOnPointerUp"); }

engine::Task<> SessionVideoView::ScrubberReleaseAsync() {
    // Letting go starts playback even if the video was paused before the drag.
    PlayVideo();
    if (mediaPlayer) mediaPlayer->SetFrame(ScrubbedFrame());
    // The flag stays set while the player settles on the new frame; cleared at once, it would let
    // OnFrame move the scrubber back to an old position.
    co_await engine::Delay(kSettleMilliseconds / 1000.0, destroyCancellationToken());
    videoIsJumping = false;
}

void SessionVideoView::PlayVideo() {
    // A video that is already playing is left alone, so a repeated call starts no further hide
    // timer.
    if (!mediaPlayer || mediaPlayer->isPlaying()) return;
    mediaPlayer->Play();
    videoIsPlaying = true;
    ShowPauseButton();
    HideAfterPlay().Forget("SessionVideoView.HideAfterPlay");
}

engine::Task<> SessionVideoView::HideAfterPlay() {
    co_await engine::Delay(kAutoHideMilliseconds / 1000.0, destroyCancellationToken());
    co_await HideTintedForeground();
}

void SessionVideoView::PauseVideo() {
    // Without running playback nothing changes, not even the buttons.
    if (!mediaPlayer || !mediaPlayer->isPlaying()) return;
    mediaPlayer->Pause();
    videoIsPlaying = false;
    ShowPlayButton();
}

void SessionVideoView::MuteVideo() {
    if (mediaPlayer) mediaPlayer->SetMute(true);
}

void SessionVideoView::UnmuteVideo() {
    if (mediaPlayer) mediaPlayer->SetMute(false);
}

void SessionVideoView::OnVideoBackgroundPressed() {
    if (tintedForeground && tintedForeground->activeSelf()) {
        HideTintedForeground().Forget("SessionVideoView.HideTintedForeground");
        return;
    }
    ShowTintedForeground();
    // The player itself is asked, since playback can also end without a call to PauseVideo.
    if (mediaPlayer && mediaPlayer->isPlaying()) {
        ShowPauseButton();
    } else {
        ShowPlayButton();
    }
}

void SessionVideoView::OnPlayerSpeedPressed() {
    if (!mediaPlayer || !playerSpeedButton) return;
    auto* label = playerSpeedButton->gameObject().GetComponentInChildren<engine::ui::Text>(true);
    if (!label) return;
    // Steps through four speeds in a ring: 1.0 gives 1.5, then 2.0; the remainder of 2.0 is 0, so
    // 0.5 follows, then 1.0 again. The label shows the value read back from the player.
    mediaPlayer->SetPlaybackSpeed(std::fmod(mediaPlayer->playbackSpeed(), 2.0f) + 0.5f);
    label->SetText(fmt::format("{:.1f}x", mediaPlayer->playbackSpeed()));
}

void SessionVideoView::ShowTintedForeground() {
    // Activated before the transition so that the animation is visible; hiding uses the opposite
    // order and deactivates last.
    SetActive(tintedForeground, true);
    PlayTintedForegroundTransition(true).Forget("SessionVideoView.ShowTransition");
}

engine::Task<> SessionVideoView::HideTintedForeground() {
    co_await PlayTintedForegroundTransition(false);
    SetActive(tintedForeground, false);
}

engine::Task<> SessionVideoView::PlayTintedForegroundTransition(bool isShow) {
    engine::TweenPtr tween = GetTweenByName(tintedForeground.get(), isShow ? kShowTransition : kHideTransition);
    // Without a matching tween the transition counts as finished, so HideTintedForeground still
    // deactivates the object.
    if (!tween) co_return;
    // The same tween serves each time, so it has to be rewound before it can play again.
    tween->Restart(true);
    tween->Play();
    co_await tween->AsyncWaitForCompletion();
}

engine::TweenPtr SessionVideoView::GetTweenByName(const engine::Object* object, std::string_view name) {
    if (!object) return nullptr;
    // The first tween with this id wins; ids are compared among the tweens of this one object, so
    // other objects may reuse them.
    for (const engine::TweenPtr& tween : engine::Tweens::TweensOfTarget(object)) {
        if (tween->id() == name) return tween;
    }
    return nullptr;
}

void SessionVideoView::ShowPlayButton() {
    SetActive(playButton, true);
    SetActive(pauseButton, false);
}

void SessionVideoView::ShowPauseButton() {
    SetActive(playButton, false);
    SetActive(pauseButton, true);
}

void SessionVideoView::OnShareButtonPressed() { ShareAsync().Forget("SessionVideoView.Share"); }

engine::Task<> SessionVideoView::ShareAsync() {
    std::shared_ptr<SessionVideoViewModel> model = mModel_;
    if (!model) co_return;
    // Must be read before PauseVideo, which changes the answer. A video that was already paused
    // stays paused afterwards.
    const bool resume = mediaPlayer && mediaPlayer->isPlaying();
    if (resume) PauseVideo();
    model->onTapShareVideo.Publish(EmptyMessage{});
    try {
        co_await VideoShareUtils::ShareSessionVideoWithAnalytics(model->sessionLocalId, model->game, model->isPersonalBest);
    } catch (const engine::OperationCanceledException&) {
        throw;
    } catch (const std::exception& error) {
        // A failed share is logged and playback still resumes; a cancelled one leaves before
        // touching the view again.
        engine::LogError(std::string(kLogPrefix) + "sharing session " + model->sessionLocalId + " failed: " + error.what());
    }
    if (resume) PlayVideo();
}

void SessionVideoView::OnDownloadButtonPressed() { DownloadAsync().Forget("SessionVideoView.Download"); }

engine::Task<> SessionVideoView::DownloadAsync() {
    std::shared_ptr<SessionVideoViewModel> model = mModel_;
    if (!model) co_return;
    // Blocks a second save while this one runs; a normal end and a logged failure both reach the
    // line that enables it again.
    if (downloadButton) downloadButton->SetInteractable(false);
    const bool resume = mediaPlayer && mediaPlayer->isPlaying();
    if (resume) PauseVideo();
    model->onTapDownloadVideo.Publish(EmptyMessage{});
    bool saved = false;
    try {
        const VideoShareUtils::SaveResult result =
            co_await VideoShareUtils::SaveSessionVideoWithAnalytics(model->sessionLocalId, model->game, model->isPersonalBest);
        saved = result.success;
    } catch (const engine::OperationCanceledException&) {
        throw;
    } catch (const std::exception& error) {
        engine::LogError(std::string(kLogPrefix) + "saving session " + model->sessionLocalId + " failed: " + error.what());
    }
    if (saved) {
        // The button callback needs the opening task, which does not exist until the dialog model
        // does; the shared optional is filled in afterwards to break that circle.
        auto opening = std::make_shared<std::optional<engine::Task<AlertDialogView*>>>();
        auto dialog = AlertDialogViewModel::VideoDownloadAlert(
            [opening] { CloseWhenOpen(opening, {}).Forget("SessionVideoView.CloseDialog"); });
        *opening = AlertDialogView::Open(this, dialog);
        try {
            // Waits for the dialog to open, not to be closed, so the button and playback come back
            // behind it.
            co_await **opening;
        } catch (const engine::OperationCanceledException&) {
            throw;
        } catch (const std::exception& error) {
            engine::LogError(std::string(kLogPrefix) + "the saved-video dialog did not open: " + error.what());
        }
    }
    if (downloadButton) downloadButton->SetInteractable(true);
    if (resume) PlayVideo();
}

void SessionVideoView::OnDeletePressed() {
    ViewManager* manager = GetParentViewManager();
    if (!manager) {
        engine::LogError(std::string(kLogPrefix) + "the delete dialog needs the view to sit in a view manager");
        return;
    }
    // The dialog must not keep the model alive. If the model is gone when the user confirms,
    // nothing is published.
    std::weak_ptr<SessionVideoViewModel> weakModel = mModel_;
    auto opening = std::make_shared<std::optional<engine::Task<AlertDialogView*>>>();
    auto dialog = AlertDialogViewModel::VideoDeleteAlert(
        [opening] { CloseWhenOpen(opening, {}).Forget("SessionVideoView.CloseDialog"); },
        [opening, weakModel] {
            // The deletion itself is left to whoever listens to the model, and is announced after
            // the dialog has closed.
            CloseWhenOpen(opening, [weakModel] {
                if (auto model = weakModel.lock()) model->onConfirmDeleteVideo.Publish(EmptyMessage{});
            }).Forget("SessionVideoView.ConfirmDelete");
        });
    *opening = manager->OpenAlertDialog(dialog, false);
    (*opening)->Forget("SessionVideoView.OpenDeleteDialog");
}

void SessionVideoView::OnClosePressed() {
    // The view does not close itself; it reports the tap and leaves the closing to the model's
    // listeners.
    if (mModel_) mModel_->onTapClose.Publish(EmptyMessage{});
}

}  // namespace Fizzmoor::Common
