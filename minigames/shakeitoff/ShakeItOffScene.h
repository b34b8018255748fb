#pragma once

#include "bodytracking/detection/DetectionInputSetup.h"

#include <string>

namespace engine {
class Scene;
}

namespace Fizzmoor::ShakeItOff {

struct ShakeItOffSceneSettings {
    // With no pose or video file and no camera, the bundled recording of two players shaking.
    Lumo::DetectionInputOptions input;
    bool withSetupScreen = true;
};

// The Shake It Off scene, registered under its scene name "ShakeItOff".
//
// Round googly-eyed critters appear on the players' body points, in the colour of the player whose
// spawner made them, and hold on by a joint; a ring shows a critter being shaken. Each player's
// body points that critters may take carry small 3D colliders.
class ShakeItOffScene {
public:
    static constexpr const char* kSceneName = "ShakeItOff";
    static constexpr float kCritterRadius = 0.4f;
    static constexpr float kBodyPointRadius = 0.3f;

    static void Register(ShakeItOffSceneSettings settings = {});
    static void Build(engine::Scene& scene, const ShakeItOffSceneSettings& settings);
    static std::string ShakeRecordingPath();
};

}  // namespace Fizzmoor::ShakeItOff
