/*
 * Plays a video into a texture on the object's raw image and tells the caller when it is over.
 * TakePlayer connects two handlers to the player: one fills target_ with the pictures, the other
 * calls OnComplete at the loop point. PlayOrStopVideo stores the completion before it starts a
 * playback; a request while one runs goes to OnComplete instead, so both endings share the same
 * clean-up.
 */
#include "tools/bench/ParseDevUIVideoPlayer.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/render/UiRenderer.h"

namespace Fizzmoor::Common {

void ParseDevUIVideoPlayer::OnStarted() { TakePlayer(); }

void ParseDevUIVideoPlayer::TakePlayer() {
    if (!videoPlayer) videoPlayer = gameObject().GetComponent<engine::VideoPlayer>();
    engine::VideoPlayer* player = videoPlayer.get();
    if (!player || subscribed_) return;
    // Later calls return above; a second subscription would run the completion twice at one clip's
    // end.
    subscribed_ = true;
    engine::Ref<ParseDevUIVideoPlayer> self(this);
    player->loopPointReached.Add(
        [self](engine::VideoPlayer& source) {
            if (ParseDevUIVideoPlayer* component = self.get()) component->OnComplete(source);
        },
        this);
    // The render target: made for each playback, filled with every new picture.
    player->SetFrameHandler([self](const engine::VideoFrame& frame) {
        ParseDevUIVideoPlayer* component = self.get();
        if (!component || frame.width <= 0 || frame.height <= 0) return;
        auto& target = component->target_;
        if (!target) target = std::make_shared<engine::Texture>(frame.width, frame.height);
        else if (target->width() != frame.width || target->height() != frame.height) target->Resize(frame.width, frame.height);
        target->SetPixels(frame.rgba);
        if (auto* image = component->gameObject().GetComponent<engine::ui::RawImage>()) {
            image->SetTexture(engine::UiRenderer::TextureRefOf(target));
        }
    });
}

void ParseDevUIVideoPlayer::PlayOrStopVideo(const std::string& url, Completion completion) {
    TakePlayer();
    engine::VideoPlayer* player = videoPlayer.get();
    if (!player) {
        engine::LogError("Unable to player video due to missing components.");
        return;
    }
    if (player->isPlaying()) {
        // The new url and completion are dropped: the one stored for the running playback is
        // called.
        OnComplete(*player);
        return;
    }
    onComplete = std::move(completion);
    player->SetUrl(url);
    player->Play();
}

void ParseDevUIVideoPlayer::OnComplete(engine::VideoPlayer& source) {
    source.Stop();
    target_.reset();
    if (auto* image = gameObject().GetComponent<engine::ui::RawImage>()) image->SetTexture({});
    // Runs last, when the picture is already off the image, so the callback may hide the object.
    if (onComplete) onComplete(source);
}

}  // namespace Fizzmoor::Common
