#pragma once

#include "bodytracking/detection/DetectionInputSetup.h"

#include <cstdint>
#include <optional>
#include <string>

namespace engine {
class Scene;
}

namespace Fizzmoor::BunnySlope {

struct BunnySlopeSceneSettings {
    // With no pose or video file and no camera, the bundled recording of two players hopping at
    // different paces.
    Lumo::DetectionInputOptions input;
    std::optional<uint32_t> randomSeed;
    bool withSetupScreen = true;
};

// The bunny-sledding game's scene, registered under its scene name "BunnySlope".
//
// Each player has a bunny on a sled and a snowy slope of their own, one above the other; both
// slopes run across the whole picture, from the foot at the left to the top at the right. When
// play starts the bunnies appear at the foot. Jumping makes the player's bunny hop up the slope;
// on the snow it slides back, faster where the slope is steep. The score is the bunny's: eight
// points a second of play plus up to fifty for how far up the slope it is, so the player whose
// bunny is higher at the end wins. The core's timer ends the game.
class BunnySlopeScene {
public:
    static constexpr const char* kSceneName = "BunnySlope";
    // World y of each player's slope at its foot, and the height of its top above the foot.
    static constexpr float kFootY[2] = {0.7f, 4.4f};
    static constexpr float kRise = 3.0f;
    // The bunny stays a body length inside the picture: between these world x.
    static constexpr float kLowestX = -9.1f;
    static constexpr float kHighestX = 9.1f;
    // A jump: the nose rising 8 % of the player's height within 0.4 s; at most one per
    // kHopCooldown seconds.
    static constexpr float kHopCooldown = 0.5f;

    static void Register(BunnySlopeSceneSettings settings = {});
    static void Build(engine::Scene& scene, const BunnySlopeSceneSettings& settings);
    static std::string RecordingPath();
    // The bus event a player's jump publishes ("Player1Hops", "Player2Hops").
    static std::string HopEvent(int player);
};

void RegisterBunnySlopeScene(Lumo::DetectionInputOptions input = {});

}  // namespace Fizzmoor::BunnySlope
