#pragma once

#include "bodytracking/detection/DetectionInputSetup.h"

#include <cstdint>
#include <optional>
#include <string>

namespace engine {
class Scene;
}

namespace Fizzmoor::ChopperRace {

struct ChopperRaceSceneSettings {
    // With no pose or video file and no camera, the bundled recording of two players shaking their hips.
    Lumo::DetectionInputOptions input;
    bool withSetupScreen = true;
    // Seeds the app-wide random generator (clouds, hit sounds) when set.
    std::optional<uint32_t> randomSeed;
};

// The Chopper Race scene, registered under its scene name "ChopperRace".
//
// Each player's chopper sits on the ground of its lane; shaking the hips (a vigorous-motion
// detector on both hips) lifts it and tilting the head steers it (head steering is on). Height
// marks and a finish line show the course from 0 to 100; clouds drift by, and towers at the lane
// sides flash and clang when a chopper bumps them. The game ends by time with the best heights.
class ChopperRaceScene {
public:
    static constexpr const char* kSceneName = "ChopperRace";
    // A hip moving this many inches between two pose frames adds energy 1.
    static constexpr float kHipReferenceInches = 0.25f;
    static constexpr float kLaneCentre = 4.8f;

    static void Register(ChopperRaceSceneSettings settings = {});
    static void Build(engine::Scene& scene, const ChopperRaceSceneSettings& settings);
    static std::string RecordingPath();
};

}  // namespace Fizzmoor::ChopperRace
