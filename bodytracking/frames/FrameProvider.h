#pragma once

#include "engine/core/Component.h"
#include "engine/reactive/Event.h"
#include "engine/render/Texture.h"

#include <memory>
#include <string>

#include <opencv2/core/mat.hpp>

namespace Lumo {

// Base of the frame sources (camera, video). Every event is raised on the main thread,
// synchronously; subscribers run before the source goes on.
class FrameProvider : public engine::Component {
public:
    // Set: the component starts itself in OnStarted; clear: its owner calls StartRunning.
    bool autoStart = true;

    // (texture, shouldMirror): the picture to show and whether it must be shown mirrored. The
    // texture is the source's own and is rewritten at its next picture.
    engine::Event<const std::shared_ptr<engine::Texture>&, bool> capturePreviewTexture;
    // The RGBA (8-bit, 4-channel) frame for the detectors, rows top-down, upright and mirrored like
    // the displayed picture. One image reused for every frame: copy what you keep beyond the call.
    // An empty image when the source had no picture to give (a video without texture).
    engine::Event<const cv::Mat&> captureProcessFrame;
    // When the source got the picture of the process frame being announced (steady-clock
    // milliseconds, SteadyNowMs); 0 when not known. Read it inside a captureProcessFrame handler.
    double processFrameArrivalMs = 0;
    // The running source for the runtime status bar ("TrovaCamera", ...), with a note when its
    // picture is cut for the detectors; empty before a start.
    std::string sourceStatus;

    // Milliseconds on the steady clock, the clock of processFrameArrivalMs. Any thread.
    static double SteadyNowMs();

    virtual void StartRunning() = 0;
    virtual void StopRunning() = 0;
    void OnStarted() override;

    // Raise the events when they have subscribers; nothing otherwise.
    void AnnouncePreviewTexture(const std::shared_ptr<engine::Texture>& texture, bool shouldMirror);
    void AnnounceProcessFrame(const cv::Mat& frame);
};

}  // namespace Lumo
