#pragma once

#include "bodytracking/detection/DetectionInputSetup.h"

#include <cstdint>
#include <optional>
#include <string>

namespace engine {
class Scene;
}

namespace Fizzmoor::VadoZedo {

// What a run of the scene may choose: the pose input and, for reproducible headless runs, the
// seed of the app-wide random generator (throw speeds and junk kinds).
struct VadoZedoSceneSettings {
    // With no pose or video file and no camera, the bundled recording of two players dodging.
    Lumo::DetectionInputOptions input;
    std::optional<uint32_t> randomSeed;
    bool withSetupScreen = true;
};

// The dodging game's scene, registered under its scene name "VadoZedo".
//
// Each player wears a nest on the head (five eggs in it, one per life); a raccoon peeks in at the
// player's edge of the screen and flings junk at the nest in an arc. Junk that misses flies on out
// of the picture, where boundaries remove it. Lives sit at the top corners with a bar under each,
// the timer between them.
class VadoZedoScene {
public:
    static constexpr const char* kSceneName = "VadoZedo";
    static constexpr float kThrowerX = 10.3f;
    static constexpr float kThrowerY = 8.0f;
    static constexpr float kNestRadius = 0.6f;

    static void Register(VadoZedoSceneSettings settings = {});
    static void Build(engine::Scene& scene, const VadoZedoSceneSettings& settings);
    static std::string RecordingPath();
};

void RegisterVadoZedoScene(Lumo::DetectionInputOptions input = {});

}  // namespace Fizzmoor::VadoZedo
