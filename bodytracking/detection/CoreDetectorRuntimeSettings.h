#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <glm/vec2.hpp>

#include "bodytracking/fitness/FitnessMoveType.h"
#include "bodytracking/pose/PlayerTrackingConfig.h"

namespace Lumo {

class CvDetector;

// The detector switches of one process frame, refilled from the detection manager's fields.
struct CoreDetectorRuntimeSettings {
    bool shouldDetectPose = true;
    bool shouldDetectFitnessMove = false;
    bool shouldDetectBall = false;
    bool shouldDetectDribble = false;
    bool shouldDetectPalms = false;
    bool shouldDetectHandPose = false;
    bool shouldDetectDerivedLeftHandPose = false;
    bool shouldDetectDerivedRightHandPose = false;
    bool shouldDoAsyncInference = true;
    bool shouldParallelDecode = true;
    bool shouldRenderFitnessDebugInfo = false;
    bool shouldRenderBallDebugInfo = false;
    bool shouldRenderDribbleDebugInfo = false;
    bool shouldRenderDerivedHandPoseDebugInfo = false;
    bool shouldRenderPalmDebugInfo = false;
    bool shouldRenderHandPoseDebugInfo = false;
    bool shouldRenderDebugFrame = false;
    bool shouldRenderDebugText = false;
    bool shouldRenderBasicDebugInfo = false;
    bool shouldRenderPoseDebugInfo = true;
    bool shouldRenderHandIndicator = false;
    bool shouldRenderShoeIndicator = false;
    bool shouldRenderHeadIndicator = false;
    bool shouldRenderBodyIndicator = false;
    bool shouldRenderRawBox = false;
    bool shouldRenderExtBox = false;
    bool shouldRenderEstBox = false;
    FitnessMoveType fitnessMoveType = FitnessMoveType::WalkWithArmSwing;
    PlayerTrackingConfig trackingConfig;
    std::int32_t numOfPlayers = 1;
    // Normalised expected position per slot; none or short lists fall back to even spacing.
    std::optional<std::vector<glm::vec2>> playerPositions;
    std::vector<CvDetector*> subDetectors;
    float maxPoseDetectionFps = 30;
    bool autoFlipAsFrontFacingPose = false;
    // When the source got this frame's picture (steady-clock ms, FrameProvider::SteadyNowMs); 0
    // when not known.
    double frameArrivalMs = 0;
};

}  // namespace Lumo
