#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <opencv2/core/mat.hpp>

#include "bodytracking/detection/PoseDetectionEngine.h"
#include "bodytracking/pose/TrovaPoseDetectorBase.h"
#include "engine/async/Task.h"

namespace Lumo::testing {

// A standing person facing the camera, chest at (chestX, chestY) in pixels, `ppi` pixels per inch.
std::shared_ptr<Pose> MakeStandingPose(double chestX, double chestY, double ppi);

// A solid RGBA frame.
cv::Mat MakeFrame(int width, int height);

// A pose runner that returns the poses `posesFor(frameIndex)` gives. In immediate mode every
// prediction completes at once (on the thread that called it); in held mode each prediction waits
// until the test calls CompleteNext.
class FakePoseDetector : public TrovaPoseDetectorBase {
public:
    std::function<std::vector<std::shared_ptr<Pose>>(int)> posesFor;
    bool hold = false;
    bool fail = false;
    std::atomic<int> predictions{0};
    std::atomic<bool> ranOffMainThread{false};
    std::atomic<int> cleanUps{0};

    explicit FakePoseDetector(cv::Size2d size = {256, 144}) : TrovaPoseDetectorBase(size) {}

    PoseResult Predict(const cv::Mat& frame) override;
    engine::Task<PoseResult> PredictAsync(std::shared_ptr<cv::Mat> frame) override;
    void CleanUp() override { ++cleanUps; }

    // Completes the oldest held prediction; false when none is held.
    bool CompleteNext();
    int heldCount();

private:
    std::mutex mutex_;
    std::deque<std::shared_ptr<engine::CompletionSource<PoseResult>>> held_;
    std::deque<PoseResult> heldResults_;
};

// Installs a factory that hands out `detector` (or throws when it is null) and records the
// requests; restores the default factory at destruction.
class FakePoseDetectorFactory {
public:
    std::shared_ptr<FakePoseDetector> detector = std::make_shared<FakePoseDetector>();
    std::vector<PoseDetectorRequest> requests;
    // Every request gets a fresh detector configured like `detector` when set.
    bool freshPerRequest = false;
    std::vector<std::shared_ptr<FakePoseDetector>> made;

    FakePoseDetectorFactory();
    ~FakePoseDetectorFactory();
};

}  // namespace Lumo::testing
