#pragma once

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "foundation/messaging/AsyncMessageBroker.h"
#include "media/capture/ImageUtils.h"
#include "media/capture/SceneCapturer.h"

#include <memory>
#include <string>
#include <utility>
#include <variant>

namespace engine {
class Camera;
class Texture;
}  // namespace engine

namespace Fizzmoor::Common {

// The session-thumbnail component of a scene, driven through its channels: a capture command
// takes a picture of the scene's main camera (the one of the component's own scene, so that a game
// loaded over the landing shows its own view) as the screen shows it, the cameras drawn beneath
// it included when it clears only depth, and keeps it as the one pending thumbnail (a later
// capture replaces it); a save command writes the pending picture as JPEG at the given path,
// capturing one first when none is pending, and publishes the path on savedTextureToLocalPath.
//
// The channels are bound to the routines when the component starts, until it is destroyed; each
// channel handles its commands one at a time in arrival order, the channels independently of each
// other (a save waits for a running capture through isCapturingThumbnail). A failed routine is
// reported as an unobserved failure and ends that command only; the capture flag is cleared and
// a camera copy destroyed also after a failure. Main thread. The routines are virtual so that
// tests can record commands without a renderer.
class ThumbnailCapturer : public engine::Component {
public:
    using Unit = std::monostate;

    static constexpr const char* kExcludedLayer = "SceneCapturerExcluded";
    static constexpr const char* kWaitingLog = "Waiting existing thumbnail capture task to finish.";
    static constexpr const char* kNoPendingLog = "No pre-captured thumbnail, creating one now ...";
    static constexpr const char* kNoPathError = "Thumbnail output path is not set.";

    // The pending thumbnail: captured, not yet saved.
    std::shared_ptr<engine::Texture> thumbnailImageTexture;
    // A clone of the main camera without the excluded layer, 16:9, at 240 lines.
    AsyncMessageBroker<Unit> doThumbnailCapture;
    // The same at the given size.
    AsyncMessageBroker<SceneCapturer::Size> doThumbnailCaptureWithSize;
    // The main camera unchanged, 16:9, at thumbnailSize.
    AsyncMessageBroker<Unit> doRawThumbnailCapture;
    // The main camera unchanged, 16:9, at the given size.
    AsyncMessageBroker<SceneCapturer::Size> doRawThumbnailCaptureWithSize;
    // A file path.
    AsyncMessageBroker<std::string> doThumbnailSave;
    // (path, size): as doThumbnailSave, with a raw capture of that size when none is pending.
    AsyncMessageBroker<std::pair<std::string, SceneCapturer::Size>> doThumbnailSaveDefaultToRawThumbnail;
    // The path of each saved picture.
    AsyncMessageBroker<std::string> savedTextureToLocalPath;
    // Size of RawThumbnailCapture.
    SceneCapturer::Size thumbnailSize = SceneCapturer::Size::P240;
    ImageUtils::OutputType thumbnailOutputType = ImageUtils::OutputType::Jpeg;
    // True while a capture routine runs.
    bool isCapturingThumbnail = false;

    virtual engine::Task<void> ThumbnailCapture(SceneCapturer::Size size);
    virtual engine::Task<void> RawThumbnailCapture();
    virtual engine::Task<void> RawThumbnailCaptureWithSize(SceneCapturer::Size size);
    virtual engine::Task<void> SaveThumbnailToLocalPath(std::string thumbnailOutputPath);
    virtual engine::Task<void> SaveThumbnailToLocalPathDefaultingToRawCapture(std::string thumbnailOutputPath,
                                                                               SceneCapturer::Size size);

    void OnStarted() override;

private:
    engine::Task<void> Save(std::string path, bool raw, SceneCapturer::Size size);
};

}  // namespace Fizzmoor::Common
