#pragma once

#include "bodytracking/detection/DetectionInputSetup.h"

#include <cstdint>
#include <optional>
#include <string>

namespace engine {
class Scene;
}

namespace Fizzmoor::AirHockey {

// What a run of the scene may choose: the pose input and, for reproducible headless runs, the seed
// of the app-wide random generator (the pucks' pushes).
struct AirHockeySceneSettings {
    // With no pose or video file and no camera, the bundled recording of two players striking.
    Lumo::DetectionInputOptions input;
    std::optional<uint32_t> randomSeed;
    bool withSetupScreen = true;
};

// The air-hockey scene, registered under its scene name "AirHockey".
//
// A table across the picture with a goal at each end; each player's inner hand moves their striker
// on their own half, the striker turns and flips towards the puck and slaps it. A puck in a goal
// is a point for the player on the other side and a new puck is pushed off from the middle. A
// puck that rests on the leading player's half for 4 s is put back in the middle (that half's
// detector is on only while its player leads); one that has all but stopped for 3 s anywhere, or
// that no goal has taken 8 s after its serve, is served again. The core's timer ends the game.
class AirHockeyScene {
public:
    static constexpr const char* kSceneName = "AirHockey";
    static constexpr float kTableBottom = 0.6f;
    static constexpr float kTableTop = 10.2f;
    static constexpr float kGoalHalfHeight = 2.2f;
    static constexpr float kIdleSeconds = 4.0f;

    static void Register(AirHockeySceneSettings settings = {});
    static void Build(engine::Scene& scene, const AirHockeySceneSettings& settings);
    static std::string RecordingPath();
};

}  // namespace Fizzmoor::AirHockey
