#pragma once

#include "engine/base/Cancellation.h"
#include "media/fakes/SceneCapturer.h"
#include "media/fakes/ThumbnailCapturer.h"

#include <optional>
#include <string>
#include <vector>

namespace Fizzmoor::Common {

// A thumbnail capturer for tests: takes no pictures, records every capture and save and keeps the
// pending picture's description.
class RecordingThumbnailCapturer : public ThumbnailCapturer {
public:
    enum class CaptureKind { Raw, WithoutExcludedLayer, GameView };

    struct Capture {
        int sequence = 0;  // 1 for the first capture of this capturer
        CaptureKind kind = CaptureKind::Raw;
        SceneCapturer::Size size = SceneCapturer::Size::P240;
        bool operator==(const Capture&) const = default;
    };
    struct Save {
        std::string path;
        Capture picture;
        // No picture was pending: the save captured one first.
        bool capturedForSave = false;
    };

    RecordingThumbnailCapturer();
    ~RecordingThumbnailCapturer() override;

    // Scripted: captures fail (nothing becomes pending, the failure is counted).
    bool capturesFail = false;

    std::vector<Capture> captures;
    std::vector<Save> saves;
    int failedCaptures = 0;
    std::optional<Capture> pending;

private:
    void TakePicture(CaptureKind kind, SceneCapturer::Size size);
    void SavePicture(const std::string& path, CaptureKind fallbackKind, SceneCapturer::Size fallbackSize);

    engine::CancellationSource lifetime_;
};

}  // namespace Fizzmoor::Common
