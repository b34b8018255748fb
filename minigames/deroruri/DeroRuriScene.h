#pragma once

#include "bodytracking/detection/DetectionInputSetup.h"

#include <cstdint>
#include <optional>
#include <string>

namespace engine {
class Scene;
}

namespace Fizzmoor::DeroRuri {

// What a run of the scene may choose: the pose input and, for reproducible headless runs, the
// seed of the app-wide random generator (launch speeds).
struct DeroRuriSceneSettings {
    // With no pose or video file and no camera, the bundled recording of two players slapping.
    Lumo::DetectionInputOptions input;
    std::optional<uint32_t> randomSeed;
    bool withSetupScreen = true;
};

// The fish-slapping game's scene, registered under its scene name "DeroRuri".
//
// A pool runs along the bottom of each half; a fish leaps out of it in front of each player every
// few seconds and hangs in the air once it is high enough. Each player's hands are circles
// following the wrists; a ring around each face is the head target. Fallen fish drift on the
// water to the screen's edge, where boundaries remove them.
class DeroRuriScene {
public:
    static constexpr const char* kSceneName = "DeroRuri";
    static constexpr float kLauncherX = 3.8f;
    static constexpr float kLauncherY = 2.3f;
    static constexpr float kWaterTop = 1.0f;
    static constexpr float kHandRadius = 0.45f;
    static constexpr float kHeadRadius = 0.85f;
    // Fish pass through each other on a layer of their own, so none lands on another.
    static constexpr int kFishLayer = 9;

    static void Register(DeroRuriSceneSettings settings = {});
    static void Build(engine::Scene& scene, const DeroRuriSceneSettings& settings);
    static std::string RecordingPath();
};

void RegisterDeroRuriScene(Lumo::DetectionInputOptions input = {});

}  // namespace Fizzmoor::DeroRuri
