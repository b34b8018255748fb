#pragma once

#include <memory>

namespace Lumo {

class BallDetectionConfig;
class ConfigurableBool;
class ConfigurableInt;
class HandDetectionConfig;
class PoseDetectionConfig;
class ProcessFrameResConfig;

// The body-tracking test scenes' shared configuration assets. They outlive scene loads, so that a
// reload rebuilds the pipeline with the values the settings panel changed; not saved across runs.
struct TestSceneConfigAssets {
    std::shared_ptr<ConfigurableBool> showLumoSettings;
    std::shared_ptr<ConfigurableInt> frameLoaderExtraRotation;
    std::shared_ptr<BallDetectionConfig> ballDetectionConfig;
    std::shared_ptr<PoseDetectionConfig> poseDetectionConfig;
    std::shared_ptr<HandDetectionConfig> handDetectionConfig;
    std::shared_ptr<ProcessFrameResConfig> processFrameResConfig;
    std::shared_ptr<ConfigurableBool> showDebugFrame;
    std::shared_ptr<ConfigurableBool> useHighResProcessFrame;
    std::shared_ptr<ConfigurableBool> useTrovaCamera;

    // The process's assets, made with their defaults on first use (the debug frame on).
    static TestSceneConfigAssets& shared();
    // Back to the defaults (tests).
    static void Reset();
};

}  // namespace Lumo
