#pragma once

#include "bodytracking/detection/DetectionInputSetup.h"

#include <cstdint>
#include <optional>
#include <string>

namespace engine {
class Scene;
}

namespace Fizzmoor::ClawSquat {

struct ClawSquatSceneSettings {
    // With no pose or video file and no camera, the bundled recording of two players squatting.
    Lumo::DetectionInputOptions input;
    std::optional<uint32_t> randomSeed;
    bool withSetupScreen = true;
};

// The claw-machine game's scene, registered under its scene name "ClawSquat".
//
// Each player has a claw on a rail over a pile of toy balls on their half; the claw follows the
// player's chest from side to side. A squat drops it: it grabs the first ball it touches, pulls it
// up and drops it into the net in the middle. Every ball brought scores 1 for the player whose
// claw brought it; the sign over the net shows the colour it asks for, and a ball of that colour
// scores 2 more, after which the net asks for another colour. The piles are topped up as balls
// leave.
// The core's timer ends the game.
class ClawSquatScene {
public:
    static constexpr const char* kSceneName = "ClawSquat";
    static constexpr const char* kPlayer1CaughtEvent = "ClawSquatPlayer1Caught";
    static constexpr const char* kPlayer2CaughtEvent = "ClawSquatPlayer2Caught";
    // The claws' height at rest and the drop-off points over the net.
    static constexpr float kRailY = 8.6f;
    static constexpr float kDropoffX = 0.6f;
    // Each pile lies between these distances from the middle.
    static constexpr float kPileInner = 2.0f;
    static constexpr float kPileOuter = 8.8f;
    static constexpr int kBallsPerPile = 8;
    static constexpr float kBallRadius = 0.5f;
    static constexpr int kBallLayer = 20;
    static constexpr int kClawLayer = 21;

    static void Register(ClawSquatSceneSettings settings = {});
    static void Build(engine::Scene& scene, const ClawSquatSceneSettings& settings);
    static std::string RecordingPath();
};

void RegisterClawSquatScene(Lumo::DetectionInputOptions input = {});

}  // namespace Fizzmoor::ClawSquat
