#pragma once

#include "bodytracking/detection/DetectionInputSetup.h"

#include <cstdint>
#include <optional>
#include <string>

namespace engine {
class Scene;
}

namespace Fizzmoor::RezOzovida {

// What a run of the scene may choose: the pose input (camera, video file or pose recording) and,
// for reproducible headless runs, the seed of the block placement.
struct RezOzovidaSceneSettings {
    // With no pose or video file and no camera, the bundled recording of two players swinging at
    // their blocks is played (unless bundledRecording names another).
    Lumo::DetectionInputOptions input;
    std::optional<uint32_t> placementSeed;
    // The setup screen before play; without it play starts one frame after the first picture.
    bool withSetupScreen = true;
};

// The Ded Uvuveda scene: its builder and the registration under its scene name "RezOzovida".
//
// The play area is the world rectangle x -9.6..9.6, y 0..10.8 seen by an orthographic camera; the
// camera picture lies behind it, drawn by a second camera. Blocks fall from above the picture onto
// an ice shelf on each player's half, which a wall down the middle keeps apart; the picks are
// kinematic circles chasing the players' wrists. The scores sit at the top corners in the players'
// colours, the timer between them.
class RezOzovidaScene {
public:
    static constexpr const char* kSceneName = "RezOzovida";
    // World size of the process frame's picture (16:9).
    static constexpr float kWorldWidth = 19.2f;
    static constexpr float kWorldHeight = 10.8f;
    // Top of the ice shelf the blocks rest on, world units.
    static constexpr float kShelfTop = 3.0f;
    // Side of a block, world units.
    static constexpr float kBlockSize = 1.4f;
    static constexpr float kPickRadius = 0.25f;

    // Registers the builder under kSceneName (replacing an earlier registration).
    static void Register(RezOzovidaSceneSettings settings = {});
    static void Build(engine::Scene& scene, const RezOzovidaSceneSettings& settings);

    // The bundled swinging recording under the streaming assets (assets/poses in the working
    // folder when there is none).
    static std::string SwingRecordingPath();
};

// For the app: registers the scene with the pose input chosen on the command line.
void RegisterRezOzovidaScene(Lumo::DetectionInputOptions input = {});

}  // namespace Fizzmoor::RezOzovida
