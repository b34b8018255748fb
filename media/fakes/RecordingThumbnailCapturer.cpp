/*
 * Turns each broker message into an entry in a list instead of a picture. Capture messages replace
 * the pending entry, and save messages record it with their path, capturing first if there is
 * none.
 */
#include "media/fakes/RecordingThumbnailCapturer.h"

namespace Fizzmoor::Common {

RecordingThumbnailCapturer::RecordingThumbnailCapturer() {
    engine::CancellationToken token = lifetime_.Token();
    doRawThumbnailCaptureWithSize.Subscribe([this](const SceneCapturer::Size& size) { TakePicture(CaptureKind::Raw, size); },
                                            token);
    doThumbnailCaptureWithSize.Subscribe(
        [this](const SceneCapturer::Size& size) { TakePicture(CaptureKind::WithoutExcludedLayer, size); }, token);
    doThumbnailCapture.Subscribe([this](const Unit&) { TakePicture(CaptureKind::GameView, SceneCapturer::Size::P240); },
                                 token);
    doThumbnailSave.Subscribe(
        [this](const std::string& path) { SavePicture(path, CaptureKind::GameView, SceneCapturer::Size::P240); }, token);
    doThumbnailSaveDefaultToRawThumbnail.Subscribe(
        [this](const std::pair<std::string, SceneCapturer::Size>& request) {
            SavePicture(request.first, CaptureKind::Raw, request.second);
        },
        token);
}

// The subscriptions hold `this` while the brokers belong to the base class and are destroyed
// later, so they are cancelled first.
RecordingThumbnailCapturer::~RecordingThumbnailCapturer() { lifetime_.Cancel(); }

void RecordingThumbnailCapturer::TakePicture(CaptureKind kind, SceneCapturer::Size size) {
    // A failed capture leaves an earlier pending picture in place.
    if (capturesFail) {
        ++failedCaptures;
        return;
    }
    Capture capture{static_cast<int>(captures.size()) + 1, kind, size};
    captures.push_back(capture);
    pending = capture;
}

// Saving keeps the picture pending: two saves on a new capturer both record capture 1, with
// `capturedForSave` true, then false.
void RecordingThumbnailCapturer::SavePicture(const std::string& path, CaptureKind fallbackKind,
                                             SceneCapturer::Size fallbackSize) {
    bool captured = false;
    if (!pending) {
        TakePicture(fallbackKind, fallbackSize);
        captured = true;
        // The capture failed, so no save is recorded.
        if (!pending) return;
    }
    saves.push_back({path, *pending, captured});
}

}  // namespace Fizzmoor::Common
