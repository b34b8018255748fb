#include "bodytracking/frames/VideoFrameProvider.h"

#include "engine/base/Log.h"

namespace Lumo {

VideoFrameProvider::VideoFrameProvider() = default;
VideoFrameProvider::~VideoFrameProvider() = default;

void VideoFrameProvider::StartRunning() {
    const glm::vec2 size = frameProviderConfig ? frameProviderConfig->frameSize : FrameProviderConfig().frameSize;
    frameLoader = std::make_unique<FrameLoader>(static_cast<int32_t>(size.x), static_cast<int32_t>(size.y),
                                                frameLoaderExtraRotation, false, false);
    engine::VideoPlayer* player = videoPlayer.get();
    if (!player) {
        engine::LogError("VideoFrameProvider: no video player is set; no frames will come");
        return;
    }
    if (!(subscribedPlayer_ == player)) {
        errorHandle_ = player->errorReceived.Add([](engine::VideoPlayer& failed, const std::string& message) {
            engine::LogError("VideoFrameProvider: the video '" + failed.url() + "' cannot be played: " + message);
        });
        subscribedPlayer_ = player;
    }
    player->Play();
}

void VideoFrameProvider::StopRunning() {
    if (engine::VideoPlayer* player = videoPlayer.get()) player->Stop();
}

bool VideoFrameProvider::HasVideo() const {
    engine::VideoPlayer* player = videoPlayer.get();
    return player && !player->url().empty();
}

void VideoFrameProvider::OnFrame() {
    engine::VideoPlayer* player = videoPlayer.get();
    if (!player || !frameLoader || !player->isPrepared() || !player->isPlaying()) return;
    const engine::VideoFrame& frame = player->currentFrame();
    const size_t bytes = static_cast<size_t>(frame.width) * frame.height * 4;
    if (frame.width <= 0 || frame.height <= 0 || frame.rgba.size() != bytes) {
        AnnounceProcessFrame(cv::Mat());
        return;
    }
    if (!displayTexture_ || displayTexture_->width() != frame.width || displayTexture_->height() != frame.height)
        displayTexture_ = std::make_shared<engine::Texture>(frame.width, frame.height);
    displayTexture_->SetPixels(frame.rgba);
    AnnouncePreviewTexture(displayTexture_, false);
    const cv::Mat* processFrame = frameLoader->LoadProcessFrame(displayTexture_.get());
    AnnounceProcessFrame(processFrame ? *processFrame : cv::Mat());
}

void VideoFrameProvider::OnDestroyed() {
    if (engine::VideoPlayer* player = subscribedPlayer_.get()) player->errorReceived.Remove(errorHandle_);
    subscribedPlayer_.reset();
}

}  // namespace Lumo
