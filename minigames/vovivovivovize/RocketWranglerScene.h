#pragma once

#include "bodytracking/detection/DetectionInputSetup.h"

#include <string>

namespace engine {
class Scene;
}

namespace Fizzmoor::RocketWrangler {

struct RocketWranglerSceneSettings {
    // With no pose or video file and no camera, the bundled recording of two players dodging.
    Lumo::DetectionInputOptions input;
    bool withSetupScreen = true;
};

// The Vovivo Vivovize scene, registered under its scene name "RocketWrangler".
//
// A cannon at each bottom corner fires rockets at the player on its side; a ring in the player's
// colour trails the body point a rocket is after. Walls around the picture are the boundary that
// rockets burst on. Each player's lives are their score, with a health bar under it.
class RocketWranglerScene {
public:
    static constexpr const char* kSceneName = "RocketWrangler";

    static void Register(RocketWranglerSceneSettings settings = {});
    static void Build(engine::Scene& scene, const RocketWranglerSceneSettings& settings);
    static std::string DodgeRecordingPath();
};

}  // namespace Fizzmoor::RocketWrangler
