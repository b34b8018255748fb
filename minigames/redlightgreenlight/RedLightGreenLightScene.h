#pragma once

#include "bodytracking/detection/DetectionInputSetup.h"

#include <cstdint>
#include <optional>
#include <string>

namespace engine {
class Scene;
}

namespace Fizzmoor::RedLightGreenLight {

// What a run of the scene may choose: the pose input and, for reproducible headless runs, the seed
// of the app-wide random generator (the light's phase lengths).
struct RedLightGreenLightSceneSettings {
    // With no pose or video file and no camera, the bundled recording of two players running.
    Lumo::DetectionInputOptions input;
    std::optional<uint32_t> randomSeed;
    bool withSetupScreen = true;
};

// The race's scene, registered under its scene name "RedLightGreenLight".
//
// Two mice race up their lanes to the cheese at the top; each player runs on the spot (knees up)
// to move their mouse. The traffic light in the middle decides: green and yellow let the mice run,
// a mouse that moves on red is caught, a rocket flies at it and it slides back and is stunned.
// Points are the share of the lane run (0 to 100); the first mouse at the cheese wins at once,
// otherwise the core's timer ends the race.
class RedLightGreenLightScene {
public:
    static constexpr const char* kSceneName = "RedLightGreenLight";
    static constexpr float kLaneX = 4.8f;
    static constexpr float kStartY = 0.9f;
    static constexpr float kGoalY = 8.1f;

    static void Register(RedLightGreenLightSceneSettings settings = {});
    static void Build(engine::Scene& scene, const RedLightGreenLightSceneSettings& settings);
    static std::string RecordingPath();
};

}  // namespace Fizzmoor::RedLightGreenLight
