#pragma once

#include "bodytracking/detection/DetectionInputSetup.h"

#include <cstdint>
#include <optional>
#include <string>

namespace engine {
class Scene;
}

namespace Fizzmoor::KillTheCube {

struct KillTheCubeSceneSettings {
    // With no pose or video file and no camera, the bundled recording of two players chopping with
    // both hands.
    Lumo::DetectionInputOptions input;
    std::optional<uint32_t> randomSeed;
    bool withSetupScreen = true;
};

// The cube-slicing game's scene, registered under its scene name "KillTheCube".
//
// Cubes in each player's colour are tossed up in front of them on their own half; each hand is a
// blade, and a swipe right through a cube slices it in two (the mesh slicer cuts it along the
// swipe and the halves fall apart). Every cube sliced scores 1. Cubes that fall back uncut are
// lost. The core's timer ends the game.
class KillTheCubeScene {
public:
    static constexpr const char* kSceneName = "KillTheCube";
    static constexpr float kTossSeconds = 0.9f;
    static constexpr int kCubeLayer = 24;
    static constexpr int kBladeLayer = 25;
    static constexpr int kPieceLayer = 0;

    static void Register(KillTheCubeSceneSettings settings = {});
    static void Build(engine::Scene& scene, const KillTheCubeSceneSettings& settings);
    static std::string RecordingPath();
};

void RegisterKillTheCubeScene(Lumo::DetectionInputOptions input = {});

}  // namespace Fizzmoor::KillTheCube
