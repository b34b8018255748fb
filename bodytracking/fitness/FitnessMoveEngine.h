#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core/mat.hpp>

#include "bodytracking/fitness/FitnessMoveAnalyzer.h"
#include "engine/reactive/Event.h"

namespace Lumo {

class PlayerPose;

// One player's repetition counter for one move. Main thread only.
class FitnessMoveEngine {
public:
    static const std::array<cv::Scalar, 4> colorBank;

    FitnessMoveType targetType;
    std::int32_t playerIndex;
    double curFrameTime = 0;
    double lastAnalyzedPoseFrameTime = -1;
    FitnessMoveAnalyzer analyzer;
    engine::Event<const FitnessMoveDetection&> captureDetection;

    FitnessMoveEngine(FitnessMoveType type, std::int32_t playerIndex);
    FitnessMoveEngine(const FitnessMoveEngine&) = delete;
    FitnessMoveEngine& operator=(const FitnessMoveEngine&) = delete;

    // Feeds the newest pose (again, until a newer one comes) and analyses; lastPlayerPose may be null.
    void Process(double frameTime, const PlayerPose* lastPlayerPose);
    void DrawOnDebugFrame(cv::Mat& debugFrame) const;
    std::vector<std::string> DebugLines() const;
};

}  // namespace Lumo
