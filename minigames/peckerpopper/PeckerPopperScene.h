#pragma once

#include "bodytracking/detection/DetectionInputSetup.h"

#include <cstdint>
#include <optional>
#include <string>

namespace engine {
class Scene;
}

namespace Fizzmoor::PeckerPopper {

struct PeckerPopperSceneSettings {
    // With no pose or video file and no camera, the bundled recording of two players moving their
    // heads from side to side.
    Lumo::DetectionInputOptions input;
    std::optional<uint32_t> randomSeed;
    bool withSetupScreen = true;
};

// The pecking game's scene, registered under its scene name "PeckerPopper".
//
// Each player is a woodpecker whose beak is their nose. Bubbles appear around the player's head in
// their own half and grow step by step; pecking one pops it for ten points per size step, so a big
// bubble is worth more, but a bubble that grows too big bursts by itself for nothing. The core's
// timer ends the game.
class PeckerPopperScene {
public:
    static constexpr const char* kSceneName = "PeckerPopper";
    // A bubble grows a step every kGrowSeconds and bursts by itself at kBurstScale.
    static constexpr float kGrowSeconds = 0.7f;
    static constexpr int kBurstScale = 6;
    static constexpr float kSpawnSeconds = 1.1f;
    static constexpr int kMostBubbles = 4;

    // The radius of a bubble of that size step.
    static float Radius(int scale);

    static void Register(PeckerPopperSceneSettings settings = {});
    static void Build(engine::Scene& scene, const PeckerPopperSceneSettings& settings);
    static std::string RecordingPath();
};

void RegisterPeckerPopperScene(Lumo::DetectionInputOptions input = {});

}  // namespace Fizzmoor::PeckerPopper
