/*
 * Feeds process frames to the palm detector and publishes the results. Process stores the frame
 * and starts a job unless one is pending; the job prepares a square image, runs the network,
 * optionally on a pool thread, and returns to the main thread to update statistics,
 * lastPalmDetection and the event. Shared pointers keep the detector, the image and the alive flag
 * valid if the engine is destroyed meanwhile.
 */
#include "bodytracking/hands/PalmDetectionEngine.h"

#include <cstdlib>

#include <opencv2/core.hpp>

#include "bodytracking/hands/PalmDrawingUtils.h"
#include "bodytracking/records/BasicUtils.h"
#include "engine/async/Awaitables.h"

namespace Lumo {

PalmDetectionEngine::PalmDetectionEngine(const HandDetectionConfig& settings)
    : palmDetector(std::make_shared<MediaPipePalmDetector>(settings, false)),
      palmModel(settings.palmModel),
      usePadding(settings.usePadding) {}

// The job tests this flag after its switch back to the main thread. It is a plain bool, so the
// engine must be destroyed on that thread as well.
PalmDetectionEngine::~PalmDetectionEngine() {
    *alive_ = false;
}

void PalmDetectionEngine::Process(const cv::Mat& frame, bool shouldDoAsyncInference) {
    curFrame = frame;
    asyncInference = shouldDoAsyncInference;
    DetectPalmsIfNeeded();
}

void PalmDetectionEngine::DetectPalmsIfNeeded() {
    // This guard also protects frameForDetection, which a new job would overwrite while the worker
    // reads it.
    if (task.IsPending()) return;
    task = DetectPalmsAsync();
}

engine::Task<> PalmDetectionEngine::DetectPalmsAsync() {
    const cv::Rect roi = GetRoiAndCreateDetectionFrame();
    // The worker reads only these, which the main thread leaves alone until the job ends.
    const std::shared_ptr<MediaPipePalmDetector> detector = palmDetector;
    const std::shared_ptr<cv::Mat> input = frameForDetection;
    const std::shared_ptr<bool> alive = alive_;
    // Copied because a later Process call can change the member while the job runs, and both
    // switches must take the same decision.
    const bool async = asyncInference;
    if (async) co_await engine::SwitchToThreadPool();
    const double tic = BasicUtils::NowMs();
    PalmDetection detection = detector->Detect(*input, roi);
    const double toc = BasicUtils::NowMs();
    if (async) co_await engine::SwitchToMainThread();
    // No member may be touched between the switch to the pool and this check.
    if (!*alive) co_return;
    accPalmDetectionTime.Add(toc - tic);
    lastPalmDetection = detection;
    HandlePalmDetection(detection);
}

void PalmDetectionEngine::HandlePalmDetection(PalmDetection& detection) {
    // The detector leaves frameSize at zero; it is filled in here for both the event's argument
    // and the stored copy.
    detection.frameSize = {static_cast<float>(curFrame.cols), static_cast<float>(curFrame.rows)};
    lastPalmDetection.frameSize = detection.frameSize;
    capturePalmDetection.Invoke(detection);
}

cv::Rect PalmDetectionEngine::GetRoiAndCreateDetectionFrame() {
    return CreateDetectionFrame(curFrame, usePadding, *frameForDetection);
}

cv::Rect PalmDetectionEngine::CreateDetectionFrame(const cv::Mat& frame, bool usePadding, cv::Mat& detectionFrame) {
    const int cols = frame.cols;
    const int rows = frame.rows;
    if (usePadding) {
        const int d = std::abs(cols - rows);
        // An odd difference puts the extra pixel at the bottom or right: 641 x 480 gets 80 rows
        // above and 81 below, and y = -80 leads back to the frame.
        const int e = d / 2;
        if (rows < cols) {
            cv::copyMakeBorder(frame, detectionFrame, e, e + d % 2, 0, 0, cv::BORDER_CONSTANT, cv::Scalar(0, 0, 0, 0));
            return {0, -e, cols, rows};
        }
        cv::copyMakeBorder(frame, detectionFrame, 0, 0, e, e + d % 2, cv::BORDER_CONSTANT, cv::Scalar(0, 0, 0, 0));
        return {-e, 0, cols, rows};
    }
    // Without padding the offsets are those of the cut square, and whatever lies outside it is not
    // searched.
    const cv::Rect roi = BasicUtils::GetMaximalCenteredSquare(frame);
    frame(roi).copyTo(detectionFrame);
    return roi;
}

void PalmDetectionEngine::DrawOnDebugFrame(cv::Mat& debugFrame) const {
    PalmDrawingUtils::DrawPalmDetections(debugFrame, lastPalmDetection, std::nullopt, 2, 2);
}

std::vector<std::string> PalmDetectionEngine::DebugLines() const {
    return {std::string("palm mdl: ") + PalmDetectorModelName(palmModel),
            "palm lat: " + BasicUtils::ToString(accPalmDetectionTime.Average(), 1) + "ms"};
}

}  // namespace Lumo
