#pragma once

#include "bodytracking/detection/DetectionInputSetup.h"

#include <string>

namespace engine {
class Scene;
}

namespace Fizzmoor::NailedIt {

struct NailedItSceneSettings {
    // With no pose or video file and no camera, the bundled recording of two players hammering.
    Lumo::DetectionInputOptions input;
    bool withSetupScreen = true;
};

// The Zezovi Zo scene, registered under its scene name "NailedIt".
//
// A wooden plank runs across the picture at hand height; each player has three nails standing
// out of it on their own half, nail i of one half the mirror of nail i of the other. Each hand
// holds a hammer in the player's colour; hands held together turn into one big hammer.
class NailedItScene {
public:
    static constexpr const char* kSceneName = "NailedIt";
    static constexpr float kPlankTop = 4.0f;
    static constexpr float kHammerRadius = 0.45f;
    static constexpr float kMergedHammerRadius = 0.8f;
    // x of nail i of player one; player two's nail i is at -x.
    static constexpr float kNailX[3] = {-6.4f, -3.84f, -1.28f};

    static void Register(NailedItSceneSettings settings = {});
    static void Build(engine::Scene& scene, const NailedItSceneSettings& settings);
    static std::string HammerRecordingPath();
};

}  // namespace Fizzmoor::NailedIt
