#pragma once

#include "bodytracking/detection/DetectionInputSetup.h"

#include <cstdint>
#include <optional>
#include <string>

namespace engine {
class Scene;
}

namespace Fizzmoor::PoopOutTheFire {

// What a run of the scene may choose: the pose input and, for reproducible headless runs, the seed
// of the app-wide random generator (doors and running speeds).
struct PoopOutTheFireSceneSettings {
    // With no pose or video file and no camera, the bundled recording of two players reaching low.
    Lumo::DetectionInputOptions input;
    std::optional<uint32_t> randomSeed;
    bool withSetupScreen = true;
};

// The gingerbread rescue, registered under its scene name "PoopOutTheFire".
//
// A hot stove at the top lets a gingerbread runner out of its left or right door (3 s after play
// starts, then every 2 s); the runner drops to the floor, runs out to the wall, turns and runs
// back towards the fire burning under the stove. A player's hand that touches a runner saves it
// (one point; it walks off towards its saver); a runner that reaches the fire burns. The stove
// stops at the end; the core's timer ends the game.
class PoopOutTheFireScene {
public:
    static constexpr const char* kSceneName = "PoopOutTheFire";
    static constexpr float kFloorY = 1.6f;
    static constexpr float kWallX = 8.8f;
    static constexpr float kFireHalfWidth = 1.2f;
    static constexpr float kSpawnInterval = 2.0f;

    static void Register(PoopOutTheFireSceneSettings settings = {});
    static void Build(engine::Scene& scene, const PoopOutTheFireSceneSettings& settings);
    static std::string RecordingPath();
};

}  // namespace Fizzmoor::PoopOutTheFire
