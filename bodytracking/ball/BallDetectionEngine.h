#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core/mat.hpp>

#include "bodytracking/ball/BallDetectionConfig.h"
#include "bodytracking/ball/BallDetectionEngineResult.h"
#include "bodytracking/ball/BallDetector.h"
#include "bodytracking/ball/ObjectDetectionResult.h"
#include "bodytracking/ball/ObjectFlow.h"

namespace Lumo {

class PoseDetection;

// Finds balls in each process frame and follows them as flows tied to the nearest player.
// Main thread only, inline.
class BallDetectionEngine {
public:
    double curFrameTime = 0;
    cv::Mat curFrame;
    std::shared_ptr<PoseDetection> lastPoseDetection;
    std::unique_ptr<BallDetector> ballDetector;
    cv::Rect2d curBallDetectionRoi;
    ObjectDetectionResult curBallDetectionResult;
    std::int32_t totalNumDribbleFlowsCreated = 0;
    std::map<int, ObjectFlow> ballFlowById;

    explicit BallDetectionEngine(const BallDetectionConfig& ballDetectionConfig);

    // Throws std::logic_error without a ball network (before tracking).
    void Process(const cv::Mat& frame, double frameTime, std::shared_ptr<PoseDetection> poseDetection);
    std::map<int, ObjectFlow>& GetBallFlows() { return ballFlowById; }
    BallDetectionEngineResult Result() const;
    void DrawOnDebugFrame(cv::Mat& debugFrame) const;
    std::vector<std::string> DebugLines() const { return {}; }

private:
    void DetectBall();
    void TrackBalls();
    void AttachPoseInfoToFlows();
};

}  // namespace Lumo
