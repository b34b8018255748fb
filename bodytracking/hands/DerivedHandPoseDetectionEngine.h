#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include <opencv2/core/mat.hpp>

#include "bodytracking/hands/DerivedHandPoseDetection.h"
#include "bodytracking/hands/MediaPipeHandLandmarkDetector.h"
#include "bodytracking/records/Pose.h"
#include "bodytracking/records/PoseDetection.h"
#include "engine/async/Task.h"
#include "engine/reactive/Event.h"

namespace Lumo {

// Hand landmarks of player slot 0 found from the body pose: a region around the pose's hand box,
// turned along the forearm. At most one job in flight; pose detections arriving meanwhile are
// skipped. Main thread: Process, the frame copy, the results and the event.
class DerivedHandPoseDetectionEngine {
public:
    cv::Mat frameForDetection;
    std::shared_ptr<MediaPipeHandLandmarkDetector> handLandmarkDetector;
    std::array<std::optional<DerivedHandPoseDetection>, 2> lastHandPoseDetectionByHandIndex;
    bool asyncInference = false;
    engine::Task<> task;
    // One per requested hand of every finished job, also without a hand pose.
    engine::Event<const DerivedHandPoseDetection&> captureHandPoseDetection;

    // hand_landmark_224_full on the GPU processor, both hands in one network run.
    DerivedHandPoseDetectionEngine();
    explicit DerivedHandPoseDetectionEngine(std::shared_ptr<MediaPipeHandLandmarkDetector> detector);
    ~DerivedHandPoseDetectionEngine();
    DerivedHandPoseDetectionEngine(const DerivedHandPoseDetectionEngine&) = delete;
    DerivedHandPoseDetectionEngine& operator=(const DerivedHandPoseDetectionEngine&) = delete;

    // handIndexes: 0 left, 1 right, in the order to raise them.
    void Process(const PoseDetection& poseDetection, const std::vector<int>& handIndexes, bool shouldDoAsyncInference,
                 bool outputDebugFrame);
    void DrawOnDebugFrame(cv::Mat& debugFrame) const;

    // What the region of one side needs from the body pose, copied on the main thread.
    struct HandInput {
        int handIndex = 0;
        std::optional<cv::Rect2d> handBox;
        bool armDetected = false;
        cv::Point2d wrist;
        cv::Point2d elbow;
    };
    static HandInput InputFromPose(const Pose& pose, int handIndex);
    static DerivedHandPoseDetection DetectHandPose(MediaPipeHandLandmarkDetector& detector, const cv::Mat& frame, const HandInput& input,
                                                   bool outputDebugFrame);
    // The same for several sides, in their order; their regions go through the network together.
    static std::vector<DerivedHandPoseDetection> DetectHandPoses(MediaPipeHandLandmarkDetector& detector, const cv::Mat& frame,
                                                                 const std::vector<HandInput>& inputs, bool outputDebugFrame);

private:
    engine::Task<> DetectHandPoseAsync(std::vector<HandInput> inputs, bool outputDebugFrame);

    // Cleared on destruction, so a job still on a worker never touches a destroyed engine.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Lumo
