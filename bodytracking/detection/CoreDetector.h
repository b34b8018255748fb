#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core/mat.hpp>

#include "bodytracking/ball/BallDetectionEngine.h"
#include "bodytracking/ball/Dribble.h"
#include "bodytracking/ball/DribbleDetectionEngine.h"
#include "bodytracking/detection/CoreDetectorRuntimeSettings.h"
#include "bodytracking/detection/CoreDetectorSettings.h"
#include "bodytracking/detection/PoseDetectionEngine.h"
#include "bodytracking/fitness/FitnessMoveDetection.h"
#include "bodytracking/fitness/FitnessMoveEngine.h"
#include "bodytracking/hands/PalmDetection.h"
#include "bodytracking/hands/DerivedHandPoseDetection.h"
#include "bodytracking/hands/DerivedHandPoseDetectionEngine.h"
#include "bodytracking/hands/HandPoseDetection.h"
#include "bodytracking/hands/HandPoseDetectionEngine.h"
#include "bodytracking/hands/PalmDetectionEngine.h"
#include "engine/reactive/Event.h"

namespace Lumo {

struct CoreDetectorFrameResult {
    // The debug frame (RGBA); refreshed only in frames that render it.
    cv::Mat outputFrame;
};

// Runs the enabled detectors on each process frame in a fixed order (pose, ball, dribble,
// fitness moves, palms, hand landmarks), creating each engine the first time it is needed and
// re-creating the pose engine when the frame ratio or the slot count changes; draws the debug
// frame and forwards every engine's results. Main thread only.
class CoreDetector {
public:
    CoreDetectorSettings settings;
    CoreDetectorRuntimeSettings runtimeSettings;
    // Seconds.
    double curFrameTime = 0;
    cv::Mat debugFrame;
    cv::Mat processFrame;
    std::shared_ptr<PoseDetectionEngine> poseEngine;
    // One per player slot; an entry is null until its first frame.
    std::vector<std::unique_ptr<FitnessMoveEngine>> fitnessEngineByPlayerIndex;
    std::unique_ptr<BallDetectionEngine> ballEngine;
    std::unique_ptr<DribbleDetectionEngine> dribbleEngine;
    std::unique_ptr<PalmDetectionEngine> palmEngine;
    std::unique_ptr<HandPoseDetectionEngine> handPoseEngine;
    std::unique_ptr<DerivedHandPoseDetectionEngine> derivedHandPoseEngine;
    std::shared_ptr<PoseDetection> latestPoseDetection;

    engine::Event<const Dribble&> captureDribbleDetection;
    engine::Event<const FitnessMoveDetection&> captureFitnessMoveDetection;
    engine::Event<std::shared_ptr<PoseDetection>> capturePoseDetection;
    engine::Event<const DerivedHandPoseDetection&> captureDerivedHandPoseDetection;
    engine::Event<const PalmDetection&> capturePalmDetection;
    engine::Event<const HandPoseDetection&> captureHandPoseDetection;

    explicit CoreDetector(CoreDetectorSettings settings);
    ~CoreDetector();
    CoreDetector(const CoreDetector&) = delete;
    CoreDetector& operator=(const CoreDetector&) = delete;

    CoreDetectorFrameResult Process(const cv::Mat& processFrame, double frameTime, const CoreDetectorRuntimeSettings& runtimeSettings);
    void CleanUp();

    // True once ball detection has been switched on (the engine then stays).
    bool HasBallEngine() const { return ballEngine != nullptr; }
    // The debug text lines drawn in the last frame that drew them.
    const std::vector<std::string>& lastDebugLines() const { return debugLines_; }

private:
    void FitPoseEngineToFrame(int width, int height);
    void HandlePoseDetection(const std::shared_ptr<PoseDetection>& detection);
    void DrawDebugText();
    void RunFitnessEngines();

    // Replaced pose engines whose job is still in flight; their results are still delivered.
    std::vector<std::shared_ptr<PoseDetectionEngine>> retiredPoseEngines_;
    bool ballEngineFailed_ = false;
    bool palmEngineFailed_ = false;
    bool handPoseEngineFailed_ = false;
    bool derivedHandPoseEngineFailed_ = false;
    std::vector<std::string> debugLines_;
};

}  // namespace Lumo
