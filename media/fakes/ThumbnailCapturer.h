#pragma once

#include "foundation/messaging/AsyncMessageBroker.h"
#include "media/fakes/SceneCapturer.h"

#include <string>
#include <utility>
#include <variant>

namespace Fizzmoor::Common {

// The session-thumbnail service of a scene, driven only through its brokers: each capture message
// takes a picture and keeps it as the one pending thumbnail (a later capture replaces it); a save
// message writes the pending picture as JPEG at the given path, capturing one first when none is
// pending. The capturing side subscribes to the brokers; games and cores only publish. Main thread.
class ThumbnailCapturer {
public:
    using Unit = std::monostate;

    ThumbnailCapturer() = default;
    ThumbnailCapturer(const ThumbnailCapturer&) = delete;
    ThumbnailCapturer& operator=(const ThumbnailCapturer&) = delete;
    virtual ~ThumbnailCapturer() = default;

    // The main camera unchanged, 16:9, at the size.
    AsyncMessageBroker<SceneCapturer::Size> doRawThumbnailCaptureWithSize;
    // A clone of the main camera without the "SceneCapturerExcluded" layer, 16:9, at the size.
    AsyncMessageBroker<SceneCapturer::Size> doThumbnailCaptureWithSize;
    // The game view without the excluded layer, at 240 lines.
    AsyncMessageBroker<Unit> doThumbnailCapture;
    // A file path.
    AsyncMessageBroker<std::string> doThumbnailSave;
    // (path, size): as doThumbnailSave, with a raw capture of that size when none is pending.
    AsyncMessageBroker<std::pair<std::string, SceneCapturer::Size>> doThumbnailSaveDefaultToRawThumbnail;

    static constexpr const char* kExcludedLayer = "SceneCapturerExcluded";
};

}  // namespace Fizzmoor::Common
