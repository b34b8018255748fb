#include "bodytracking/hands/HandPoseDetectionEngine.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <stdexcept>

#include <opencv2/imgproc.hpp>

#include "bodytracking/hands/HandPoseDrawingUtils.h"
#include "bodytracking/hands/PalmDetectionEngine.h"
#include "bodytracking/records/BasicUtils.h"
#include "bodytracking/records/OpenCVUtils.h"
#include "bodytracking/pose/MlProcessorUtils.h"
#include "engine/async/Awaitables.h"
#include "engine/async/WorkerPool.h"

namespace Lumo {

namespace {

// CPU threads of each of the two landmark detectors; 0: one detector with the default count.
int ThreadsPerHand(ProcessorType processorType) {
    platform::nn::InterpreterOptions options;
    MlProcessorUtils::InitializeInterpreterOptions(options, processorType);
    return options.threads >= 2 ? options.threads / 2 : 0;
}

struct RegionResult {
    bool ran = false;
    HandPose pose;
    double duration = 0;
};

// Landmarks of `rois[i]` for every i from `first` in steps of two, into `results`.
void DetectEveryOther(MediaPipeHandLandmarkDetector& detector, const std::vector<HandPoseDetectionEngine::HandLandmarkRoi>& rois,
                      std::size_t first, std::vector<RegionResult>& results) {
    for (std::size_t i = first; i < rois.size(); i += 2) {
        // A region of size 0 was logged when it was cut; the other hands still count.
        if (rois[i].roi.empty()) continue;
        const double tic = BasicUtils::NowMs();
        results[i].pose = detector.Detect(rois[i].roi);
        results[i].duration = BasicUtils::NowMs() - tic;
        results[i].ran = true;
    }
}

// The regions' landmarks: with a second detector and a worker pool the odd-numbered regions go
// to a worker while this thread does the even-numbered ones; when no worker has taken them by
// then, this thread does them too, so the job never waits for a queue.
std::vector<RegionResult> DetectInRegions(MediaPipeHandLandmarkDetector& detector,
                                          const std::shared_ptr<MediaPipeHandLandmarkDetector>& second,
                                          const std::vector<HandPoseDetectionEngine::HandLandmarkRoi>& rois) {
    std::vector<RegionResult> results(rois.size());
    engine::WorkerPool* pool = engine::WorkerPool::Current();
    if (!second || !pool || rois.size() < 2) {
        DetectEveryOther(detector, rois, 0, results);
        DetectEveryOther(detector, rois, 1, results);
        return results;
    }
    struct Shared {
        std::atomic<bool> taken{false};
        std::mutex mutex;
        std::condition_variable doneChanged;
        bool done = false;
        std::exception_ptr error;
    };
    auto shared = std::make_shared<Shared>();
    // Runs only once taken; then this call waits for it, so the references stay valid.
    auto oddRegions = [shared, second, &rois, &results] {
        if (shared->taken.exchange(true)) return;
        try {
            DetectEveryOther(*second, rois, 1, results);
        } catch (...) {
            shared->error = std::current_exception();
        }
        {
            std::lock_guard lock(shared->mutex);
            shared->done = true;
        }
        shared->doneChanged.notify_all();
    };
    pool->Post(oddRegions);
    std::exception_ptr error;
    try {
        DetectEveryOther(detector, rois, 0, results);
    } catch (...) {
        error = std::current_exception();
    }
    oddRegions();
    {
        std::unique_lock lock(shared->mutex);
        shared->doneChanged.wait(lock, [&] { return shared->done; });
    }
    if (error) std::rethrow_exception(error);
    if (shared->error) std::rethrow_exception(shared->error);
    return results;
}

cv::Point2d UnitOrUp(cv::Point2d direction) {
    const double norm = OpenCVUtils::Norm(direction);
    if (!(norm > 0) || !std::isfinite(norm)) return {0, -1};
    return direction / norm;
}

}  // namespace

HandPoseDetectionEngine::HandPoseDetectionEngine(const HandDetectionConfig& settings)
    : confidenceThreshold(settings.handPoseConfidenceThreshold),
      desiredMinHands(settings.desiredMinHandPosesToDetect),
      handLandmarkDetector(std::make_shared<MediaPipeHandLandmarkDetector>(settings.handPoseModel, settings.processorType,
                                                                           ThreadsPerHand(settings.processorType))),
      handPoseModel(settings.handPoseModel),
      palmDetector(std::make_shared<MediaPipePalmDetector>(settings, true)),
      palmModel(settings.palmModel),
      usePadding(settings.usePadding) {
    if (const int threads = ThreadsPerHand(settings.processorType); threads > 0 && handLandmarkDetector->interpreter) {
        secondHandLandmarkDetector =
            std::make_shared<MediaPipeHandLandmarkDetector>(settings.handPoseModel, settings.processorType, threads);
    }
}

HandPoseDetectionEngine::~HandPoseDetectionEngine() {
    *alive_ = false;
}

void HandPoseDetectionEngine::Process(const cv::Mat& frame, bool shouldDoAsyncInference) {
    curFrame = frame;
    asyncInference = shouldDoAsyncInference;
    DetectHandLandmarksIfNeeded();
}

void HandPoseDetectionEngine::DetectHandLandmarksIfNeeded() {
    if (task.IsPending()) return;
    task = DetectHandLandmarksAsync();
}

bool HandPoseDetectionEngine::IsUsingPalmDetection() const {
    return static_cast<std::int32_t>(lastHandPoseDetection.hands.size()) < desiredMinHands;
}

engine::Task<> HandPoseDetectionEngine::DetectHandLandmarksAsync() {
    // The job's own copies: the caller overwrites its process frame every engine frame, and
    // lastHandPoseDetection changes only on the main thread at the end of a job.
    const cv::Mat frame = curFrame.clone();
    const HandPoseDetection previous = lastHandPoseDetection;
    const bool usePalms = IsUsingPalmDetection();
    const std::shared_ptr<MediaPipePalmDetector> palms = palmDetector;
    const std::shared_ptr<MediaPipeHandLandmarkDetector> landmarks = handLandmarkDetector;
    const std::shared_ptr<MediaPipeHandLandmarkDetector> secondLandmarks = secondHandLandmarkDetector;
    const std::shared_ptr<bool> alive = alive_;
    const bool padding = usePadding;
    const float threshold = confidenceThreshold;
    const bool async = asyncInference;
    if (async) co_await engine::SwitchToThreadPool();

    const double totalTic = BasicUtils::NowMs();
    std::vector<HandLandmarkRoi> rois;
    if (usePalms) {
        cv::Mat palmFrame;
        const cv::Rect roi = PalmDetectionEngine::CreateDetectionFrame(frame, padding, palmFrame);
        rois = GetRoisFromPalmDetection(frame, palms->Detect(palmFrame, roi));
    } else {
        rois = GetRoisFromHandPoseDetection(frame, previous);
    }
    HandPoseDetection detection;
    detection.frameSize = {static_cast<float>(frame.cols), static_cast<float>(frame.rows)};
    std::vector<double> durations;
    std::vector<RegionResult> results = DetectInRegions(*landmarks, secondLandmarks, rois);
    for (std::size_t i = 0; i < rois.size(); ++i) {
        if (!results[i].ran) continue;
        HandPose& pose = results[i].pose;
        if (pose.confidence >= threshold) {
            pose.frameSize = detection.frameSize;
            MapBack(pose, rois[i].roi.size(), rois[i].correctionAngle, rois[i].offset, true);
            detection.hands.push_back(std::move(pose));
        }
        durations.push_back(results[i].duration);
    }
    const double totalToc = BasicUtils::NowMs();
    if (async) co_await engine::SwitchToMainThread();
    if (!*alive) co_return;

    for (double duration : durations) accPerHandLandmarkDetectionTime.Add(duration);
    accTotalHandLandmarkDetectionTime.Add(totalToc - totalTic);
    lastHandPoseDetection = detection;
    captureHandPoseDetection.Invoke(lastHandPoseDetection);
}

double HandPoseDetectionEngine::TurnRegion(cv::Mat& image, cv::Point2d unitDirection) {
    const cv::Point2d up(0, -1);
    if (!(OpenCVUtils::Norm(unitDirection) > 0)) return 0;
    const double dot = std::clamp(unitDirection.x * up.x + unitDirection.y * up.y, -1.0, 1.0);
    double angle = std::acos(dot) * 180.0 / CV_PI;
    if (!(OpenCVUtils::Cross(up, unitDirection) > 0)) angle = -angle;
    if (angle == 0 || image.empty()) return angle;
    const cv::Mat rotation = cv::getRotationMatrix2D(cv::Point2f(image.cols * 0.5f, image.rows * 0.5f), angle, 1.0);
    cv::Mat turned;
    cv::warpAffine(image, turned, rotation, image.size());
    image = turned;
    return angle;
}

void HandPoseDetectionEngine::MapBack(HandPose& pose, cv::Size regionSize, double correctionAngle, cv::Point2d offset,
                                      bool turnMetricNodes) {
    cv::Mat inverse;
    cv::invertAffineTransform(
        cv::getRotationMatrix2D(cv::Point2f(regionSize.width * 0.5f, regionSize.height * 0.5f), correctionAngle, 1.0), inverse);
    pose.ApplyTransform(inverse, false);
    pose.ApplyOffset(static_cast<int>(std::trunc(offset.x)), static_cast<int>(std::trunc(offset.y)));
    if (!turnMetricNodes) return;
    cv::Mat metricInverse;
    cv::invertAffineTransform(cv::getRotationMatrix2D(cv::Point2f(0, 0), correctionAngle, 1.0), metricInverse);
    pose.ApplyTransform(metricInverse, true);
}

HandPoseDetectionEngine::HandLandmarkRoi HandPoseDetectionEngine::CutRegion(const cv::Mat& frame, cv::Point2d centre, double side,
                                                                             cv::Point2d direction) {
    const cv::Rect2d rect = BasicUtils::CreateRect(centre, cv::Size2d(side, side));
    HandLandmarkRoi region;
    region.offset = rect.tl();
    const cv::Rect cut = OpenCVUtils::ToRect2i(rect);
    region.roi = BasicUtils::GetRoiWithPadding(frame, cut);
    // The whole frame comes back shared; the turn must not write into the caller's frame.
    if (!region.roi.empty() && region.roi.data == frame.data) region.roi = region.roi.clone();
    region.correctionAngle = TurnRegion(region.roi, UnitOrUp(direction));
    return region;
}

std::vector<HandPoseDetectionEngine::HandLandmarkRoi> HandPoseDetectionEngine::GetRoisFromPalmDetection(const cv::Mat& frame,
                                                                                                         const PalmDetection& detection) {
    std::vector<HandLandmarkRoi> rois;
    for (const PalmInstance& palm : detection.palms) {
        const glm::vec2 orientation = palm.GetOrientationVector();
        const cv::Point2d unit = UnitOrUp({orientation.x, orientation.y});
        const cv::Point2d centre = OpenCVUtils::Center(cv::Rect2d(palm.box)) + unit * (palm.box.width * palmToRoiOffset);
        rois.push_back(CutRegion(frame, centre, palm.box.width * palmToRoiExtRatio, unit));
    }
    return rois;
}

std::vector<HandPoseDetectionEngine::HandLandmarkRoi> HandPoseDetectionEngine::GetRoisFromHandPoseDetection(
    const cv::Mat& frame, const HandPoseDetection& detection) {
    std::vector<HandLandmarkRoi> rois;
    for (const HandPose& hand : detection.hands) {
        std::vector<cv::Point> points;
        points.reserve(hand.nodes.size());
        for (const auto& node : hand.nodes) points.emplace_back(node->x, node->y);
        const cv::Rect bounds = cv::boundingRect(points);
        const double a = std::max(bounds.width, bounds.height);
        const glm::vec2 orientation = hand.GetOrientationVector2D();
        const cv::Point2d unit = UnitOrUp({orientation.x, orientation.y});
        const cv::Point2d centre = OpenCVUtils::Center(cv::Rect2d(bounds)) + unit * (a * landmarksToRoiOffset);
        rois.push_back(CutRegion(frame, centre, a * landmarksToRoiExtRatio, unit));
    }
    return rois;
}

void HandPoseDetectionEngine::DrawOnDebugFrame(cv::Mat& debugFrame) const {
    for (const HandPose& hand : lastHandPoseDetection.hands) HandPoseDrawingUtils::DrawPose(debugFrame, hand, 2, std::nullopt, 2);
}

std::vector<std::string> HandPoseDetectionEngine::DebugLines() const {
    return {std::string("palm mdl: ") + PalmDetectorModelName(palmModel), std::string("hp mdl: ") + HandPoseModelName(handPoseModel),
            "hp per lat: " + BasicUtils::ToString(accPerHandLandmarkDetectionTime.Average(), 1) + "ms",
            "hp tot lat: " + BasicUtils::ToString(accTotalHandLandmarkDetectionTime.Average(), 1) + "ms",
            IsUsingPalmDetection() ? "Using palm detection" : "Using previous landmarks"};
}

}  // namespace Lumo
