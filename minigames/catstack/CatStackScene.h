#pragma once

#include "bodytracking/detection/DetectionInputSetup.h"

#include <cstdint>
#include <optional>
#include <string>

namespace engine {
class Scene;
}

namespace Fizzmoor::CatStack {

struct CatStackSceneSettings {
    // With no pose or video file and no camera, the bundled recording of two players hopping.
    Lumo::DetectionInputOptions input;
    std::optional<uint32_t> randomSeed;
    bool withSetupScreen = true;
};

// The cat-stacking game's scene, registered under its scene name "CatStack".
//
// Each player has a pillow on a pedestal in the middle of their half, and a flying saucer in their
// colour that carries one cat at a time to and fro above it. Jumping drops the cat: one landing on
// the pillow or on the player's stack stays there, one that misses walks off. A marker on each
// stack rides at its highest cat; the stack's height is the player's score (ten points a unit).
// The core's timer ends the game.
class CatStackScene {
public:
    static constexpr const char* kSceneName = "CatStack";
    static constexpr float kPillowX = 4.6f;
    static constexpr float kPillowTop = 1.45f;
    static constexpr float kCarryY = 7.3f;
    static constexpr float kSpawnX = 8.4f;
    static constexpr int kCatLayer = 20;
    static constexpr int kCollisionFreeLayer = 21;
    static constexpr int kWallLayer = 22;
    static constexpr int kStackLayer = 23;
    // Points for a marker height (world y): ten a unit, rounded.
    static int PointsForHeight(float height);

    static void Register(CatStackSceneSettings settings = {});
    static void Build(engine::Scene& scene, const CatStackSceneSettings& settings);
    static std::string RecordingPath();
};

void RegisterCatStackScene(Lumo::DetectionInputOptions input = {});

}  // namespace Fizzmoor::CatStack
