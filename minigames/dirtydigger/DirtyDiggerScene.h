#pragma once

#include "bodytracking/detection/DetectionInputSetup.h"

#include <cstdint>
#include <optional>
#include <string>

namespace engine {
class Scene;
}

namespace Fizzmoor::DirtyDigger {

struct DirtyDiggerSceneSettings {
    // With no pose or video file and no camera, the bundled recording of two players jumping.
    Lumo::DetectionInputOptions input;
    std::optional<uint32_t> randomSeed;
    bool withSetupScreen = true;
    // Seconds of the countdown instead of the game's 60.
    std::optional<int> gameDuration;
};

// The digging race's scene, registered under its scene name "DirtyDigger".
//
// Each player has a cave beside the middle of the picture: a shaft of rock rows two blocks wide,
// with the player's digger on top and gems set in the cave wall on the player's side. A jump
// throws the digger up; landing cracks the rocks under it, and the fourth hit breaks them, so the
// digger sinks row by row. Each broken rock scores 1; a gem smashed with the hands scores its
// value (gold 3, diamond 5; plain dirt does not break). The game's own 60 s countdown ends it.
class DirtyDiggerScene {
public:
    static constexpr const char* kSceneName = "DirtyDigger";
    static constexpr int kRows = 14;
    static constexpr float kBlockWidth = 0.89f;
    static constexpr float kRowHeight = 0.5f;
    // The lowest row's bottom; below it lies bedrock.
    static constexpr float kCaveBottom = 0.5f;
    static constexpr int kHandLayer = 22;
    static constexpr int kGemLayer = 23;

    static void Register(DirtyDiggerSceneSettings settings = {});
    static void Build(engine::Scene& scene, const DirtyDiggerSceneSettings& settings);
    static std::string RecordingPath();
};

void RegisterDirtyDiggerScene(Lumo::DetectionInputOptions input = {});

}  // namespace Fizzmoor::DirtyDigger
