/*
 * Turns a playing video into preview textures and process frames. StartRunning builds the frame
 * loader and starts the player. After that, OnFrame copies the current picture into videoTexture_,
 * takes the part given by ShownRect as displayTexture_, and announces the preview before the
 * process frame. OnFrame does nothing until StartRunning has made the loader, and ShownRect takes
 * its target size from that same loader.
 */
#include "bodytracking/frames/VideoFrameProvider.h"

#include "engine/base/Log.h"

#include <fmt/format.h>

namespace Lumo {

VideoFrameProvider::VideoFrameProvider() = default;
VideoFrameProvider::~VideoFrameProvider() = default;

void VideoFrameProvider::StartRunning() {
    const glm::vec2 size = frameProviderConfig ? frameProviderConfig->frameSize : FrameProviderConfig().frameSize;
    // The size is read at start only, so a change to frameProviderConfig takes effect at the next
    // StartRunning.
    frameLoader = std::make_unique<FrameLoader>(static_cast<int32_t>(size.x), static_cast<int32_t>(size.y),
                                                frameLoaderExtraRotation, false, false);
    engine::VideoPlayer* player = videoPlayer.get();
    if (!player) {
        engine::LogError("VideoFrameProvider: no video player is set; no frames will come");
        return;
    }
    // A restart with the same player must not add the handler again, or one failure would be
    // logged twice.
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
    // A picture that is still showing on the next engine frame is announced again but keeps its
    // first arrival time. The zero test stamps the first picture.
    if (frame.index != lastFrameIndex_ || frame.time != lastFrameTime_ || processFrameArrivalMs == 0) {
        processFrameArrivalMs = SteadyNowMs();
        lastFrameIndex_ = frame.index;
        lastFrameTime_ = frame.time;
    }
    if (!videoTexture_ || videoTexture_->width() != frame.width || videoTexture_->height() != frame.height)
        videoTexture_ = std::make_shared<engine::Texture>(frame.width, frame.height);
    videoTexture_->SetPixels(frame.rgba);
    // The picture shown is the part the process frame is cut from, so that what follows the poses
    // stays on the players.
    const cv::Rect shown = ShownRect(frame.width, frame.height);
    if (shown == cv::Rect(0, 0, frame.width, frame.height)) {
        displayTexture_ = videoTexture_;
        sourceStatus = "Video";
    } else {
        // When the whole picture was shown before, both pointers share one texture. They must be
        // parted here, or the row copies would overwrite the picture the loader reads below.
        if (!displayTexture_ || displayTexture_ == videoTexture_ || displayTexture_->width() != shown.width ||
            displayTexture_->height() != shown.height)
            displayTexture_ = std::make_shared<engine::Texture>(shown.width, shown.height);
        // Rows are copied one by one because the cut is narrower or shorter than the source. With
        // a width of 1280 the stride is 5120 bytes, so a cut at x = 160 starts 640 bytes into its
        // row.
        const size_t stride = static_cast<size_t>(frame.width) * 4;
        for (int row = 0; row < shown.height; ++row)
            displayTexture_->SetPixels(0, row, shown.width, 1, &frame.rgba[(shown.y + row) * stride + static_cast<size_t>(shown.x) * 4]);
        if (!(reportedCrop_ == cv::Size(frame.width, frame.height))) {
            reportedCrop_ = {frame.width, frame.height};
            engine::LogInfo(fmt::format("VideoFrameProvider: the video is {0}x{1}; its centre {2}x{3} is shown and detected", frame.width,
                                        frame.height, shown.width, shown.height));
        }
        sourceStatus = fmt::format("Video {0}x{1} cut to {2}x{3}", frame.width, frame.height, shown.width, shown.height);
    }
    AnnouncePreviewTexture(displayTexture_, false);
    // The loader gets the whole picture, not the cut one. If it returns null, an empty frame is
    // announced.
    const cv::Mat* processFrame = frameLoader->LoadProcessFrame(videoTexture_.get());
    AnnounceProcessFrame(processFrame ? *processFrame : cv::Mat());
}

cv::Rect VideoFrameProvider::ShownRect(int width, int height) const {
    const cv::Rect whole(0, 0, width, height);
    if (!frameLoader || frameLoader->targetFrameWidth <= 0 || frameLoader->targetFrameHeight <= 0) return whole;
    // A quarter turn shows the picture across the process frame's axes: shown whole.
    const int angle = ((frameLoader->ExtraRotationValue() % 360) + 360) % 360;
    if (angle == 90 || angle == 270) return whole;
    // The ratio is height over width, 0.5625 for 640x360. The intersection keeps the rectangle
    // inside the picture, which the row copies in OnFrame rely on.
    const cv::Rect roi =
        FrameLoader::AspectFillRoi(static_cast<double>(frameLoader->targetFrameHeight) / frameLoader->targetFrameWidth, {width, height}) &
        whole;
    return roi.empty() ? whole : roi;
}

void VideoFrameProvider::OnDestroyed() {
    // Uses the player the handler was added to, since videoPlayer may point to another one by now.
    if (engine::VideoPlayer* player = subscribedPlayer_.get()) player->errorReceived.Remove(errorHandle_);
    subscribedPlayer_.reset();
}

}  // namespace Lumo
