#pragma once

#include <memory>
#include <string>
#include <vector>

#include <opencv2/core/mat.hpp>

#include "bodytracking/hands/HandDetectionConfig.h"
#include "bodytracking/hands/HandPoseDetection.h"
#include "bodytracking/hands/MediaPipeHandLandmarkDetector.h"
#include "bodytracking/hands/MediaPipePalmDetector.h"
#include "bodytracking/hands/PalmDetection.h"
#include "bodytracking/records/AccumulativeNumber.h"
#include "engine/async/Task.h"
#include "engine/reactive/Event.h"

namespace Lumo {

// Hand landmarks on the process frame, at most one job in flight. While the last result has
// fewer than desiredMinHands hands the job finds palms and builds a region around each;
// otherwise it follows the last hands from their own landmarks. Main thread: Process, the frame
// copy, statistics, lastHandPoseDetection and the event; with asyncInference the networks run on
// a worker of the pool. Frames arriving while a job runs are skipped.
class HandPoseDetectionEngine {
public:
    static constexpr double palmToRoiExtRatio = 2.8;
    static constexpr double landmarksToRoiExtRatio = 2.0;
    static constexpr double palmToRoiOffset = 0.33;
    static constexpr double landmarksToRoiOffset = 0.1;
    // Hand regions one landmark-network run takes at once (up to maxHandPosesToDetect).
    static constexpr int kMaxRegionsPerRun = 4;

    // A square region of the frame, turned so that the hand points up.
    struct HandLandmarkRoi {
        // Top-left corner of the region in process-frame pixels.
        cv::Point2d offset;
        // Degrees the region image was turned by.
        double correctionAngle = 0;
        cv::Mat roi;
    };

    // Milliseconds, each keeping its last 32 values.
    AccumulativeNumber accPerHandLandmarkDetectionTime{32};
    AccumulativeNumber accTotalHandLandmarkDetectionTime{32};
    float confidenceThreshold;
    std::int32_t desiredMinHands;
    std::shared_ptr<MediaPipeHandLandmarkDetector> handLandmarkDetector;
    HandPoseModel handPoseModel;
    std::shared_ptr<MediaPipePalmDetector> palmDetector;
    PalmDetectorModel palmModel;
    cv::Point2d uprightVec{0, -1};
    bool usePadding;
    bool asyncInference = false;
    cv::Mat curFrame;
    HandPoseDetection lastHandPoseDetection;
    engine::Task<> task;
    // Raised on the main thread with every finished job, also when it found no hand.
    engine::Event<const HandPoseDetection&> captureHandPoseDetection;

    // Throws when a model file has tensors of the wrong shape; a missing file is logged by the
    // detector and makes every job fail.
    explicit HandPoseDetectionEngine(const HandDetectionConfig& settings);
    ~HandPoseDetectionEngine();
    HandPoseDetectionEngine(const HandPoseDetectionEngine&) = delete;
    HandPoseDetectionEngine& operator=(const HandPoseDetectionEngine&) = delete;

    // frame: the RGBA process frame. A failed job is recorded on the job, not raised here.
    void Process(const cv::Mat& frame, bool shouldDoAsyncInference);
    void DrawOnDebugFrame(cv::Mat& debugFrame) const;
    std::vector<std::string> DebugLines() const;
    bool IsUsingPalmDetection() const;

    // Turns image in place about its centre so that unitDirection (y down) points up; returns the
    // angle in degrees. A zero direction leaves the image as it is (0 degrees).
    static double TurnRegion(cv::Mat& image, cv::Point2d unitDirection);
    // Maps landmarks of a region image turned by correctionAngle back into frame pixels.
    static void MapBack(HandPose& pose, cv::Size regionSize, double correctionAngle, cv::Point2d offset, bool turnMetricNodes);
    // The region of the square of the given side centred on centre, cut with black outside the
    // frame and turned by direction.
    static HandLandmarkRoi CutRegion(const cv::Mat& frame, cv::Point2d centre, double side, cv::Point2d direction);
    static std::vector<HandLandmarkRoi> GetRoisFromPalmDetection(const cv::Mat& frame, const PalmDetection& detection);
    static std::vector<HandLandmarkRoi> GetRoisFromHandPoseDetection(const cv::Mat& frame, const HandPoseDetection& detection);

private:
    void DetectHandLandmarksIfNeeded();
    engine::Task<> DetectHandLandmarksAsync();

    // Cleared on destruction, so a job still on a worker never touches a destroyed engine.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Lumo
