#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Texture.h"
#include "engine/ui/RawImage.h"
#include "engine/video/VideoPlayer.h"

#include <functional>
#include <memory>
#include <string>

namespace Fizzmoor::Common {

// The bench's video player: plays a file or address on the engine's video player of its object
// into a texture shown by the object's raw image; a second request while playing stops it.
// Main thread.
class ParseDevUIVideoPlayer : public engine::Component {
public:
    using Completion = std::function<void(engine::VideoPlayer& source)>;

    engine::Ref<engine::VideoPlayer> videoPlayer;
    // Called when a playback ends or is stopped; set by each play request.
    Completion onComplete;

    void OnStarted() override;

    void PlayOrStopVideo(const std::string& url, Completion completion);
    void OnComplete(engine::VideoPlayer& source);

    // The render target of the playback; null once released.
    const std::shared_ptr<engine::Texture>& targetTexture() const { return target_; }

private:
    void TakePlayer();

    std::shared_ptr<engine::Texture> target_;
    bool subscribed_ = false;
};

}  // namespace Fizzmoor::Common
