#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core/mat.hpp>

#include "bodytracking/ball/Dribble.h"
#include "bodytracking/ball/DribbleDetectionConfig.h"
#include "bodytracking/ball/ObjectFlow.h"
#include "engine/reactive/Event.h"

namespace Lumo {

// Recognises bounces in the ball flows and raises each finished dribble once. Main thread only.
class DribbleDetectionEngine {
public:
    bool reverseLeftRight = true;
    bool shouldIgnoreKneeHeight = false;
    double curFrameTime = 0;
    // The ball engine's flows (not owned).
    const std::map<int, ObjectFlow>* curBallFlowById = nullptr;
    std::map<int, Dribble> incompleteDribbleByFlowId;
    std::optional<Dribble> lastDribble;
    std::int32_t dribbleCount = 0;
    std::int32_t nextDribbleId = 0;
    engine::Event<const Dribble&> captureDribble;

    // Without a configuration: reverse on, knee test on.
    explicit DribbleDetectionEngine(const DribbleDetectionConfig* dribbleDetectionConfig);

    void Process(const std::map<int, ObjectFlow>& ballFlowById, double frameTime);
    void DetectDribble();
    void DrawOnDebugFrame(cv::Mat& debugFrame) const;
    std::vector<std::string> DebugLines() const;
};

}  // namespace Lumo
