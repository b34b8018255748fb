#pragma once

#include "bodytracking/detection/DetectionInputSetup.h"

#include <cstdint>
#include <optional>
#include <string>

namespace engine {
class Scene;
}

namespace Fizzmoor::BottleWaddle {

struct BottleWaddleSceneSettings {
    // With no pose or video file and no camera, the bundled recording of two players waddling.
    Lumo::DetectionInputOptions input;
    bool withSetupScreen = true;
};

// The Bottle Waddle scene, registered under its scene name "BottleWaddle".
//
// Each player carries a soda bottle at the hips (a hip-following 3D body) and charges it by
// waddling for kChargeSeconds (the HUD timer counts them down, "Shake!"); then the bottles open
// ("Spray!"): each sprays up at its player's target above, for longer the more it was charged,
// and every drop on the target is a point. The game ends after the longest spray.
class BottleWaddleScene {
public:
    static constexpr const char* kSceneName = "BottleWaddle";
    static constexpr int kChargeSeconds = 15;
    // A hip moving this many inches between two pose frames adds energy 1.
    static constexpr float kHipReferenceInches = 0.5f;
    static constexpr int kTargetLayer = 10;
    // Longer than any game, so the core's own limit never ends one.
    static constexpr int kCoreTimeLimit = 90;

    static void Register(BottleWaddleSceneSettings settings = {});
    static void Build(engine::Scene& scene, const BottleWaddleSceneSettings& settings);
    static std::string RecordingPath();
};

}  // namespace Fizzmoor::BottleWaddle
