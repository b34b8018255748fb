/*
 * Finds hand landmarks by cutting a square around each hand box of the body pose, running the cuts
 * through the landmark network together and mapping the landmarks back to the frame. Process
 * gathers the inputs and copies the frame on the main thread, then starts a job. The job may
 * detect on the thread pool, but it returns to the main thread to store and raise the results.
 * Detection itself is in static functions that work on their arguments alone, so a worker needs
 * nothing from the engine object.
 */
#include "bodytracking/hands/DerivedHandPoseDetectionEngine.h"

#include <stdexcept>

#include "bodytracking/hands/HandPoseDetectionEngine.h"
#include "bodytracking/hands/HandPoseDrawingUtils.h"
#include "bodytracking/records/BasicUtils.h"
#include "bodytracking/records/OpenCVUtils.h"
#include "engine/async/Awaitables.h"

namespace Lumo {

DerivedHandPoseDetectionEngine::DerivedHandPoseDetectionEngine()
    : DerivedHandPoseDetectionEngine(
          std::make_shared<MediaPipeHandLandmarkDetector>(HandPoseModel::hand_landmark_224_full, ProcessorType::GPU, 2)) {}

DerivedHandPoseDetectionEngine::DerivedHandPoseDetectionEngine(std::shared_ptr<MediaPipeHandLandmarkDetector> detector)
    : handLandmarkDetector(std::move(detector)) {
    if (!handLandmarkDetector) throw std::invalid_argument("DerivedHandPoseDetectionEngine needs a landmark detector");
}

// The job shares this flag and reads it on the main thread. It is a plain bool, so the engine must
// be destroyed on that thread too.
DerivedHandPoseDetectionEngine::~DerivedHandPoseDetectionEngine() {
    *alive_ = false;
}

DerivedHandPoseDetectionEngine::HandInput DerivedHandPoseDetectionEngine::InputFromPose(const Pose& pose, int handIndex) {
    HandInput input;
    input.handIndex = handIndex;
    // Checked before the arrays are indexed. Such an input has no box and no arm, so it later
    // yields a result without a hand pose.
    if (handIndex < 0 || handIndex > 1) return input;
    if (pose.handBoxes && (*pose.handBoxes)[handIndex]) input.handBox = *(*pose.handBoxes)[handIndex];
    const auto wrists = pose.WristList();
    const auto elbows = pose.ElbowList();
    const auto& wrist = wrists.at(handIndex);
    const auto& elbow = elbows.at(handIndex);
    // The region's angle needs both ends of the forearm, so one missing joint rules out the arm
    // and both points keep their defaults.
    input.armDetected = wrist && elbow && wrist->isDetected && elbow->isDetected;
    if (input.armDetected) {
        input.wrist = wrist->ToPoint();
        input.elbow = elbow->ToPoint();
    }
    return input;
}

void DerivedHandPoseDetectionEngine::Process(const PoseDetection& poseDetection, const std::vector<int>& handIndexes,
                                             bool shouldDoAsyncInference, bool outputDebugFrame) {
    asyncInference = shouldDoAsyncInference;
    const std::shared_ptr<PlayerPose> player = poseDetection.GetPlayerPose(0);
    if (!player || !player->pose || !poseDetection.frame || poseDetection.frame->empty()) return;
    // Must come before the copy below: a running job reads the pixels of frameForDetection, and
    // copying into them would change its picture halfway.
    if (task.IsPending()) return;
    std::vector<HandInput> inputs;
    for (int index : handIndexes) inputs.push_back(InputFromPose(*player->pose, index));
    // A deep copy, so the caller may reuse its frame as soon as this returns.
    poseDetection.frame->copyTo(frameForDetection);
    task = DetectHandPoseAsync(std::move(inputs), outputDebugFrame);
}

engine::Task<> DerivedHandPoseDetectionEngine::DetectHandPoseAsync(std::vector<HandInput> inputs, bool outputDebugFrame) {
    // The worker reads only these; frameForDetection is written again only after this job ends.
    const cv::Mat frame = frameForDetection;
    // The coroutine works on locals until it is back on the main thread, because the engine may be
    // destroyed meanwhile. The shared pointer keeps the detector alive for the worker.
    const std::shared_ptr<MediaPipeHandLandmarkDetector> detector = handLandmarkDetector;
    const std::shared_ptr<bool> alive = alive_;
    const bool async = asyncInference;
    if (async) co_await engine::SwitchToThreadPool();
    const std::vector<DerivedHandPoseDetection> results = DetectHandPoses(*detector, frame, inputs, outputDebugFrame);
    if (async) co_await engine::SwitchToMainThread();
    // After the switch no member may be touched before this check.
    if (!*alive) co_return;
    for (const DerivedHandPoseDetection& result : results) {
        // Stored before the event, so listeners already find it here. A result without a hand pose
        // replaces the last one as well, which clears a hand that was lost.
        if (result.handIndex >= 0 && result.handIndex <= 1) lastHandPoseDetectionByHandIndex[result.handIndex] = result;
        captureHandPoseDetection.Invoke(result);
    }
}

DerivedHandPoseDetection DerivedHandPoseDetectionEngine::DetectHandPose(MediaPipeHandLandmarkDetector& detector, const cv::Mat& frame,
                                                                        const HandInput& input, bool outputDebugFrame) {
    return DetectHandPoses(detector, frame, {input}, outputDebugFrame).front();
}

std::vector<DerivedHandPoseDetection> DerivedHandPoseDetectionEngine::DetectHandPoses(MediaPipeHandLandmarkDetector& detector,
                                                                                      const cv::Mat& frame,
                                                                                      const std::vector<HandInput>& inputs,
                                                                                      bool outputDebugFrame) {
    // One slot per input from the start, so skipped hands keep their place and results stay in
    // input order.
    std::vector<DerivedHandPoseDetection> results(inputs.size());
    std::vector<std::size_t> withRegion;
    std::vector<HandPoseDetectionEngine::HandLandmarkRoi> regions;
    std::vector<cv::Mat> images;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const HandInput& input = inputs[i];
        results[i].handIndex = input.handIndex;
        if (!input.handBox || !input.armDetected) continue;
        // A box 40 wide gives a square of 100, which leaves room around the hand.
        const double side = input.handBox->width * 2.5;
        regions.push_back(
            HandPoseDetectionEngine::CutRegion(frame, OpenCVUtils::Center(*input.handBox), side, input.wrist - input.elbow));
        images.push_back(regions.back().roi);
        // Remembers which input a region belongs to. If the left hand has no box and the right one
        // has, this holds {1}, and the first network result goes to results[1].
        withRegion.push_back(i);
    }
    if (images.empty()) return results;
    // The loop below pairs poses and regions by index, so it relies on one pose per image in the
    // same order.
    std::vector<HandPose> poses = detector.Detect(images);
    for (std::size_t r = 0; r < regions.size(); ++r) {
        HandPoseDetectionEngine::HandLandmarkRoi& region = regions[r];
        HandPose& handPose = poses[r];
        // Drawn before MapBack, while the landmarks are still in the region's own pixels.
        if (outputDebugFrame) HandPoseDrawingUtils::DrawPose(region.roi, handPose, 2, std::nullopt, 1);
        HandPoseDetectionEngine::MapBack(handPose, region.roi.size(), region.correctionAngle, region.offset, false);
        DerivedHandPoseDetection& result = results[withRegion[r]];
        result.handPose = std::move(handPose);
        result.debugImage = region.roi;
    }
    return results;
}

void DerivedHandPoseDetectionEngine::DrawOnDebugFrame(cv::Mat& debugFrame) const {
    // The landmarks are in pixels of the detection frame, so debugFrame must have the same size
    // and origin for them to fit.
    for (const auto& result : lastHandPoseDetectionByHandIndex)
        if (result && result->handPose) HandPoseDrawingUtils::DrawPose(debugFrame, *result->handPose, 2, std::nullopt, 1);
}

}  // namespace Lumo
