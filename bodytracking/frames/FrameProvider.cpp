#include "bodytracking/frames/FrameProvider.h"

namespace Lumo {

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
