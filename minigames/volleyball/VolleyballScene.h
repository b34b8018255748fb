#pragma once

#include "bodytracking/detection/DetectionInputSetup.h"

#include <cstdint>
#include <optional>
#include <string>

namespace engine {
class Scene;
}

namespace Fizzmoor::Volleyball {

// What a run of the scene may choose: the pose input and, for reproducible headless runs, the seed
// of the app-wide random generator.
struct VolleyballSceneSettings {
    // With no pose or video file and no camera, the bundled recording of two players volleying.
    Lumo::DetectionInputOptions input;
    std::optional<uint32_t> randomSeed;
    bool withSetupScreen = true;
};

// The volleyball scene, registered under its scene name "DevidozVolleyball".
//
// A net in the middle, one character per half that walks along the ground under its player (the
// chest's x, spread by 1.5 so the serve points are in reach), leaning 20 degrees towards the net;
// the ball bounces off a character back up, harder with both arms raised. A ball on the ground gives the other player a point, and
// the next serve drops onto the side of the player who lost it; the first serve goes left 2 s
// after play starts. The core's timer ends the game.
class VolleyballScene {
public:
    static constexpr const char* kSceneName = "DevidozVolleyball";
    static constexpr float kGroundY = 0.3f;
    static constexpr float kNetHeight = 3.6f;
    static constexpr float kBodySpread = 1.5f;

    static void Register(VolleyballSceneSettings settings = {});
    static void Build(engine::Scene& scene, const VolleyballSceneSettings& settings);
    static std::string RecordingPath();
};

}  // namespace Fizzmoor::Volleyball
