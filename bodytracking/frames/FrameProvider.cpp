/*
 * Shared plumbing of the frame sources: the clock for arrival times, the optional self-start and
 * the guarded raising of events.
 */
#include "bodytracking/frames/FrameProvider.h"

#include <chrono>

namespace Lumo {

double FrameProvider::SteadyNowMs() {
    // Unaffected by changes of the wall clock, so the difference of two readings is a true
    // duration.
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void FrameProvider::OnStarted() {
    if (autoStart) StartRunning();
}

void FrameProvider::AnnouncePreviewTexture(const std::shared_ptr<engine::Texture>& texture, bool shouldMirror) {
    if (capturePreviewTexture.HasHandlers()) capturePreviewTexture.Invoke(texture, shouldMirror);
}

void FrameProvider::AnnounceProcessFrame(const cv::Mat& frame) {
    if (captureProcessFrame.HasHandlers()) captureProcessFrame.Invoke(frame);
}

}  // namespace Lumo
