#pragma once

#include "media/capture/SceneCapturer.h"
#include "media/capture/ThumbnailCapturer.h"

#include <optional>
#include <string>
#include <vector>

namespace Fizzmoor::Common {

// A thumbnail capturer for tests: takes no pictures, records every capture and save and keeps the
// pending picture's description. Its channels are bound when it starts, as the real one's.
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

    // Scripted: captures fail (nothing becomes pending, the failure is counted).
    bool capturesFail = false;

    std::vector<Capture> captures;
    std::vector<Save> saves;
    int failedCaptures = 0;
    std::optional<Capture> pending;

    engine::Task<void> ThumbnailCapture(SceneCapturer::Size size) override;
    engine::Task<void> RawThumbnailCapture() override;
    engine::Task<void> RawThumbnailCaptureWithSize(SceneCapturer::Size size) override;
    engine::Task<void> SaveThumbnailToLocalPath(std::string thumbnailOutputPath) override;
    engine::Task<void> SaveThumbnailToLocalPathDefaultingToRawCapture(std::string thumbnailOutputPath,
                                                                       SceneCapturer::Size size) override;

private:
    void TakePicture(CaptureKind kind, SceneCapturer::Size size);
    void SavePicture(const std::string& path, CaptureKind fallbackKind, SceneCapturer::Size fallbackSize);
};

}  // namespace Fizzmoor::Common
