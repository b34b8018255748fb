#include "bodytracking/detection/tests/DetectionTestSupport.h"

#include <stdexcept>

#include "bodytracking/pose/PoseUtils.h"
#include "engine/base/MainThread.h"

namespace Lumo::testing {

// Each node is the chest plus its offset times ppi, cut to whole pixels. With the chest at (100,
// 50) and ppi 2, row 4 (-8, 21) lands at (84, 92). The table has 18 rows, so nodeNumber must not
// exceed that.
std::shared_ptr<Pose> MakeStandingPose(double chestX, double chestY, double ppi) {
    // Offsets from the chest in inches (x right on screen, y down).
    static const double kOffsets[18][2] = {
        {0, -8},   {0, 0},    {-6.5, 0.5}, {-7.5, 11}, {-8, 21},  {6.5, 0.5}, {7.5, 11}, {8, 21},   {-4, 19.6},
        {-4.5, 35}, {-4.5, 50}, {4, 19.6},  {4.5, 35},  {4.5, 50}, {-1.3, -9.8}, {1.3, -9.8}, {-3.9, -8.3}, {3.9, -8.3}};
    auto pose = PoseUtils::NewPose();
    for (int i = 0; i < Pose::nodeNumber; ++i) {
        PoseNode& node = *pose->nodes[i];
        node.x = static_cast<int>(chestX + kOffsets[i][0] * ppi);
        node.y = static_cast<int>(chestY + kOffsets[i][1] * ppi);
        node.confidence = 0.9f;
        node.isDetected = true;
    }
    return pose;
}

cv::Mat MakeFrame(int width, int height) {
    return cv::Mat(height, width, CV_8UC4, cv::Scalar(40, 80, 120, 255));
}

PoseResult FakePoseDetector::Predict(const cv::Mat&) {
    // Counted before the failure check, so failed predictions use up an index too.
    const int index = predictions++;
    if (!engine::MainThread::IsCurrent()) ranOffMainThread = true;
    if (fail) throw std::runtime_error("fake prediction failed");
    PoseResult result;
    if (posesFor)
        for (const auto& pose : posesFor(index)) result.poses.push_back(pose->Clone());
    return result;
}

engine::Task<PoseResult> FakePoseDetector::PredictAsync(std::shared_ptr<cv::Mat> frame) {
    // Runs before the hold check, so a held prediction's index and poses are fixed when it is
    // requested, not when it is released.
    PoseResult result = Predict(*frame);
    if (!hold) co_return result;
    auto source = std::make_shared<engine::CompletionSource<PoseResult>>();
    {
        // Both queues change under one lock, which keeps each source paired with its own result.
        std::lock_guard lock(mutex_);
        held_.push_back(source);
        heldResults_.push_back(std::move(result));
    }
    co_return co_await source->GetTask();
}

bool FakePoseDetector::CompleteNext() {
    std::shared_ptr<engine::CompletionSource<PoseResult>> source;
    PoseResult result;
    {
        std::lock_guard lock(mutex_);
        if (held_.empty()) return false;
        source = held_.front();
        held_.pop_front();
        result = std::move(heldResults_.front());
        heldResults_.pop_front();
    }
    // Called after the lock is released: a waiter resumed from here could ask for another
    // prediction, which locks the same non-recursive mutex.
    source->SetResult(std::move(result));
    return true;
}

int FakePoseDetector::heldCount() {
    std::lock_guard lock(mutex_);
    return static_cast<int>(held_.size());
}

FakePoseDetectorFactory::FakePoseDetectorFactory() {
    // The lambda captures this, so the destructor must replace it before the object goes away.
    // Requests are recorded even when the call then throws.
    PoseDetectionEngine::poseDetectorFactory = [this](const PoseDetectorRequest& request) -> std::shared_ptr<TrovaPoseDetectorBase> {
        requests.push_back(request);
        if (!detector) throw std::runtime_error("no runner for this test");
        if (!freshPerRequest) return detector;
        auto fresh = std::make_shared<FakePoseDetector>(request.inputSize);
        fresh->posesFor = detector->posesFor;
        fresh->hold = detector->hold;
        made.push_back(fresh);
        return fresh;
    };
}

FakePoseDetectorFactory::~FakePoseDetectorFactory() {
    PoseDetectionEngine::poseDetectorFactory = &PoseDetectionEngine::CreateDefaultPoseDetector;
}

}  // namespace Lumo::testing
