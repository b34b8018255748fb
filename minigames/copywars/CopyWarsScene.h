#pragma once

#include "bodytracking/detection/DetectionInputSetup.h"

#include <string>

namespace engine {
class Scene;
}

namespace Fizzmoor::CopyWars {

struct CopyWarsSceneSettings {
    // With no pose or video file and no camera, the bundled recording of two players copying.
    Lumo::DetectionInputOptions input;
    bool withSetupScreen = true;
};

// The pose tug of war's scene, registered under its scene name "CopyWars".
//
// The round's pose is on the card at the top; the bar at the bottom leans toward the player who
// copies it better, in that player's colour. Rounds start when play begins, last five seconds
// and are followed by a two-second pause before the next. The scores sit at the top corners, the
// timer between them.
class CopyWarsScene {
public:
    static constexpr const char* kSceneName = "CopyWars";
    // The pause after a round's time-out before the scene starts the next round.
    static constexpr float kVerdictSeconds = 2.0f;

    static void Register(CopyWarsSceneSettings settings = {});
    static void Build(engine::Scene& scene, const CopyWarsSceneSettings& settings);
    static std::string RecordingPath();
};

void RegisterCopyWarsScene(Lumo::DetectionInputOptions input = {});

}  // namespace Fizzmoor::CopyWars
