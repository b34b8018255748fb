#pragma once

#include <memory>
#include <string>
#include <vector>

#include <opencv2/core/mat.hpp>

#include "bodytracking/hands/HandDetectionConfig.h"
#include "bodytracking/hands/MediaPipePalmDetector.h"
#include "bodytracking/hands/PalmDetection.h"
#include "bodytracking/records/AccumulativeNumber.h"
#include "engine/async/Task.h"
#include "engine/reactive/Event.h"

namespace Lumo {

// Palm detection on the process frame, at most one job in flight. Main thread: Process, the
// detection frame, statistics, lastPalmDetection and the event; with asyncInference the network
// runs on a worker of the pool. Frames arriving while a job runs are skipped.
class PalmDetectionEngine {
public:
    // Every detection duration in milliseconds.
    AccumulativeNumber accPalmDetectionTime{0};
    std::shared_ptr<cv::Mat> frameForDetection = std::make_shared<cv::Mat>();
    std::shared_ptr<MediaPipePalmDetector> palmDetector;
    PalmDetectorModel palmModel;
    bool usePadding;
    bool asyncInference = false;
    cv::Mat curFrame;
    PalmDetection lastPalmDetection;
    engine::Task<> task;
    // Raised on the main thread with every finished detection.
    engine::Event<const PalmDetection&> capturePalmDetection;

    explicit PalmDetectionEngine(const HandDetectionConfig& settings);
    ~PalmDetectionEngine();
    PalmDetectionEngine(const PalmDetectionEngine&) = delete;
    PalmDetectionEngine& operator=(const PalmDetectionEngine&) = delete;

    // frame: the RGBA process frame. A failed job is recorded on the job, not raised here.
    void Process(const cv::Mat& frame, bool shouldDoAsyncInference);
    void DrawOnDebugFrame(cv::Mat& debugFrame) const;
    std::vector<std::string> DebugLines() const;

    // Pads to a square (or cuts the centred square) into frameForDetection; the returned
    // rectangle's x and y map detection coordinates back into curFrame.
    cv::Rect GetRoiAndCreateDetectionFrame();
    // The same for any frame, into detectionFrame.
    static cv::Rect CreateDetectionFrame(const cv::Mat& frame, bool usePadding, cv::Mat& detectionFrame);

private:
    void DetectPalmsIfNeeded();
    engine::Task<> DetectPalmsAsync();
    void HandlePalmDetection(PalmDetection& detection);

    // Cleared on destruction, so a job still on a worker never touches a destroyed engine.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Lumo
