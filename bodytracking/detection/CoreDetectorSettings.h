/*
 * Carries the start-up choices that CvDetectionManager fills in and CoreDetector reads whenever it
 * creates an engine.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "bodytracking/ball/BallDetectionConfig.h"
#include "bodytracking/ball/DribbleDetectionConfig.h"
#include "bodytracking/hands/HandDetectionConfig.h"
#include "bodytracking/pose/AltRuntimeConfig.h"
#include "bodytracking/pose/PoseDetectionConfig.h"

namespace Lumo {


// Fixed for the core detector's life.
struct CoreDetectorSettings {
    // When null, CoreDetector builds the ball engine from a default configuration.
    std::shared_ptr<BallDetectionConfig> ballDetectionConfig;
    std::shared_ptr<DribbleDetectionConfig> dribbleDetectionConfig;
    // Shared by the palm and hand landmark engines; null again means defaults.
    std::shared_ptr<HandDetectionConfig> handDetectionConfig;
    std::shared_ptr<PoseDetectionConfig> poseDetectionConfig;
    std::shared_ptr<AltRuntimeConfig> altRuntimeConfig;
    // 0: the pose configuration's level.
    std::int32_t poseScaleLevelOverride = 0;
    bool hasOverwritePoseConfigForGPU = false;
    ModelPreference modelPreference = ModelPreference::Accurate;
};

}  // namespace Lumo
