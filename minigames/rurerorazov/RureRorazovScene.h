#pragma once

#include "bodytracking/detection/DetectionInputSetup.h"

#include <cstdint>
#include <optional>
#include <string>

namespace engine {
class Scene;
}

namespace Fizzmoor::PortholePatch {

struct RureRorazovSceneSettings {
    // With no pose or video file and no camera, the bundled recording of two players scrubbing.
    Lumo::DetectionInputOptions input;
    bool withSetupScreen = true;
    // Seeds the app-wide random generator (splat places and missiles) when set.
    std::optional<uint32_t> randomSeed;
};

// The Rure Rorazov scene, registered under its scene name "HolePatcher".
//
// Mud splats fly in onto each player's half of the window; a player scrubs them off with either
// hand (a sponge on each wrist, each hand with a vigorous-motion detector of its own). Each
// cleaned splat gives its player one point through the scene event bus; the game ends by time.
class RureRorazovScene {
public:
    static constexpr const char* kSceneName = "HolePatcher";
    static constexpr const char* kPlayer1CleanedEvent = "Player1MudCleaned";
    static constexpr const char* kPlayer2CleanedEvent = "Player2MudCleaned";
    static constexpr float kSplatRadius = 1.0f;
    static constexpr float kSpongeRadius = 0.45f;
    // A wrist moving this many inches between two pose frames scrubs with energy 1.
    static constexpr float kScrubReferenceInches = 0.2f;

    static void Register(RureRorazovSceneSettings settings = {});
    static void Build(engine::Scene& scene, const RureRorazovSceneSettings& settings);
    static std::string RecordingPath();
};

}  // namespace Fizzmoor::PortholePatch
