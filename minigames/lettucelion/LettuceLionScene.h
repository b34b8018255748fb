#pragma once

#include "bodytracking/detection/DetectionInputSetup.h"

#include <cstdint>
#include <optional>
#include <string>

namespace engine {
class Scene;
}

namespace Fizzmoor::LettuceLion {

struct LettuceLionSceneSettings {
    // With no pose or video file and no camera, the bundled recording of two players catching.
    Lumo::DetectionInputOptions input;
    std::optional<uint32_t> randomSeed;
    bool withSetupScreen = true;
};

// The lettuce-lion game's scene, registered under its scene name "LettuceLion".
//
// Each player wears a lion's head (it follows the nose). Lettuces are tossed in an arc from the
// player's edge of the picture towards the lion; one that flies into the open mouth is caught
// (1 point) and chewed, and eaten after a little chewing (2 more points) unless it falls out of
// the mouth first. The core's timer ends the game.
class LettuceLionScene {
public:
    static constexpr const char* kSceneName = "LettuceLion";
    static constexpr int kPointsForCatch = 1;
    static constexpr int kPointsForEating = 2;
    static constexpr int kLettuceBites = 5;
    static constexpr float kBiteInterval = 0.35f;
    static constexpr float kThrowInterval = 1.6f;
    static constexpr int kEdibleLayer = 13;
    static constexpr int kFlyingLayer = 14;
    static constexpr int kLionLayer = 15;
    static constexpr int kMouthLayer = 16;

    static void Register(LettuceLionSceneSettings settings = {});
    static void Build(engine::Scene& scene, const LettuceLionSceneSettings& settings);
    static std::string RecordingPath();
};

void RegisterLettuceLionScene(Lumo::DetectionInputOptions input = {});

}  // namespace Fizzmoor::LettuceLion
