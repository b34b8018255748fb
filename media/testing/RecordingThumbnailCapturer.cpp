/*
 * Describes pictures instead of taking them. Captures go through TakePicture, which overwrites the
 * one `pending` slot; saves go through SavePicture, which consumes that slot or captures first
 * when it is empty. None of the coroutines waits for anything.
 */
#include "media/testing/RecordingThumbnailCapturer.h"

namespace Fizzmoor::Common {

engine::Task<void> RecordingThumbnailCapturer::ThumbnailCapture(SceneCapturer::Size size) {
    // P240 counts as a game view picture; every other size leaves out the excluded layer.
    TakePicture(size == SceneCapturer::Size::P240 ? CaptureKind::GameView : CaptureKind::WithoutExcludedLayer, size);
    co_return;
}

engine::Task<void> RecordingThumbnailCapturer::RawThumbnailCapture() {
    TakePicture(CaptureKind::Raw, thumbnailSize);
    co_return;
}

engine::Task<void> RecordingThumbnailCapturer::RawThumbnailCaptureWithSize(SceneCapturer::Size size) {
    TakePicture(CaptureKind::Raw, size);
    co_return;
}

engine::Task<void> RecordingThumbnailCapturer::SaveThumbnailToLocalPath(std::string thumbnailOutputPath) {
    SavePicture(thumbnailOutputPath, CaptureKind::GameView, SceneCapturer::Size::P240);
    co_return;
}

engine::Task<void> RecordingThumbnailCapturer::SaveThumbnailToLocalPathDefaultingToRawCapture(
    std::string thumbnailOutputPath, SceneCapturer::Size size) {
    SavePicture(thumbnailOutputPath, CaptureKind::Raw, size);
    co_return;
}

void RecordingThumbnailCapturer::TakePicture(CaptureKind kind, SceneCapturer::Size size) {
    if (capturesFail) {
        ++failedCaptures;
        return;
    }
    // Numbered from the list's size, so failed captures use up no number: after two successes the
    // next is 3.
    Capture capture{static_cast<int>(captures.size()) + 1, kind, size};
    captures.push_back(capture);
    pending = capture;
}

void RecordingThumbnailCapturer::SavePicture(const std::string& path, CaptureKind fallbackKind,
                                             SceneCapturer::Size fallbackSize) {
    bool captured = false;
    if (!pending) {
        TakePicture(fallbackKind, fallbackSize);
        captured = true;
        // Still empty means the capture failed, so no save is recorded.
        if (!pending) return;
    }
    saves.push_back({path, *pending, captured});
    // A picture serves one save; the next save needs a new capture.
    pending.reset();
}

}  // namespace Fizzmoor::Common
