#pragma once

#include "bodytracking/frames/FrameViewportAdjustment.h"

#include <memory>
#include <vector>

#include <opencv2/core/types.hpp>

namespace Lumo {

// The part of the camera picture the game shows and the detectors see: a list of adjustments,
// shared with their owners (a changed adjustment changes the viewport at the next picture), each
// applied inside the part selected by the ones before it. Main thread.
class FrameViewport {
public:
    std::vector<std::shared_ptr<FrameViewportAdjustment>> adjustments;

    FrameViewport() = default;
    explicit FrameViewport(std::vector<std::shared_ptr<FrameViewportAdjustment>> adjustments);

    // Appends.
    void AddAdjustment(std::shared_ptr<FrameViewportAdjustment> adjustment);

    // The viewport as an integer rectangle (x, y, width, height) in pixels of a frameWidth x
    // frameHeight frame. `mirrored`: the frame is shown mirrored left-right; `inverted`: its rows
    // run bottom-up (camera buffers), so that x and y act in the displayed picture either way.
    cv::Rect ViewportInFrame(int frameWidth, int frameHeight, bool mirrored, bool inverted) const;
};

}  // namespace Lumo
