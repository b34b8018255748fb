#pragma once

#include "bodytracking/frames/FrameLoader.h"
#include "bodytracking/frames/FrameProvider.h"
#include "bodytracking/frames/FrameProviderConfig.h"
#include "bodytracking/records/ConfigurableBool.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "engine/video/VideoPlayer.h"

#include <memory>

namespace Lumo {

// A video (a file or a URL, through the engine's video player) as the frame source: while the
// player is prepared and playing, each engine frame announces the picture (never mirrored) and
// its process frame. A video that cannot be played is logged; the source then stays silent.
class VideoFrameProvider : public FrameProvider {
public:
    // Target process-frame size; null: (640, 360).
    std::shared_ptr<FrameProviderConfig> frameProviderConfig;
    // Set in the scene, source included. Place this component after the player on its object
    // (or anywhere: a picture shown this frame is taken this frame or the next).
    engine::Ref<engine::VideoPlayer> videoPlayer;
    // May be missing.
    std::shared_ptr<ConfigurableInt> frameLoaderExtraRotation;
    // Made at start.
    std::unique_ptr<FrameLoader> frameLoader;

    VideoFrameProvider();
    ~VideoFrameProvider() override;

    void StartRunning() override;
    void StopRunning() override;
    // A player is set and has a source.
    bool HasVideo() const;

    void OnFrame() override;
    void OnDestroyed() override;

    // The readable copy of the player's picture that is shown: the part the process frame is cut
    // from (the whole picture when it has the process frame's ratio); re-made only when its size changes.
    const std::shared_ptr<engine::Texture>& displayTexture() const { return displayTexture_; }
    // The centred part of a width x height picture that the process frame is made of (rows top-down).
    cv::Rect ShownRect(int width, int height) const;

private:
    std::shared_ptr<engine::Texture> videoTexture_;
    std::shared_ptr<engine::Texture> displayTexture_;
    int64_t lastFrameIndex_ = -1;
    double lastFrameTime_ = -1;
    cv::Size reportedCrop_;
    engine::EventHandle errorHandle_ = 0;
    engine::Ref<engine::VideoPlayer> subscribedPlayer_;
};

}  // namespace Lumo
