#pragma once

#include <memory>

#include <opencv2/core/mat.hpp>

#include "bodytracking/pose/TrovaPoseDecoder.h"
#include "bodytracking/records/PoseDetection.h"
#include "engine/async/Task.h"

namespace Lumo {

// A pose network runner: the RGBA process frame in, decoded poses in its pixels out. Calls must
// not overlap (buffers and images are reused); the pose engine runs one at a time.
class TrovaPoseDetectorBase {
public:
    // Network input (width, height).
    cv::Size2d mlInputSize;
    cv::Mat reusableMlInputFrame;
    TrovaPoseDecoder decoder;

    explicit TrovaPoseDetectorBase(cv::Size2d mlInputSize) : mlInputSize(mlInputSize) {}
    virtual ~TrovaPoseDetectorBase() = default;

    virtual PoseResult Predict(const cv::Mat& frame) = 0;
    // The frame must stay unchanged until the task completes.
    virtual engine::Task<PoseResult> PredictAsync(std::shared_ptr<cv::Mat> frame) = 0;
    virtual void CleanUp() = 0;
    // Forgets what earlier frames carried over (tracked people), so that the next frame runs
    // every stage, as on a frame where the players first appear. Runners without such state do
    // nothing.
    virtual void ResetTracking() {}

    cv::Size2d GetMlInputSize() const { return mlInputSize; }

protected:
    cv::Size InputSize() const { return {static_cast<int>(mlInputSize.width), static_cast<int>(mlInputSize.height)}; }
};

}  // namespace Lumo
