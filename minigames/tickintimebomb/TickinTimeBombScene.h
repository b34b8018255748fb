#pragma once

#include "bodytracking/detection/DetectionInputSetup.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Scene;
}

namespace Fizzmoor::TickinTimeBomb {

struct TickinTimeBombSceneSettings {
    // With no pose or video file and no camera, the bundled recording of two players batting with
    // their hands towards the middle.
    Lumo::DetectionInputOptions input;
    std::optional<uint32_t> randomSeed;
    bool withSetupScreen = true;
};

// The ticking-bomb game's scene, registered under its scene name "TickinTimeBomb".
//
// A bomb drops in over the middle with its fuse burning; both players bat it about with their
// hands. Each player's balloons float over the other player's half, so each wants the bomb to go
// off over there: when the fuse runs out, every balloon in the blast bursts, and each player scores
// the sum of the first n point levels (10, 20, 30...) for n of their own balloons burst at once.
// The next bomb comes a moment later while the game is on. The core's timer ends the game; a bomb
// still burning then stops ticking and never goes off.
class TickinTimeBombScene {
public:
    static constexpr const char* kSceneName = "TickinTimeBomb";
    static constexpr float kFuseSeconds = 5.5f;
    // From a blast to the next bomb.
    static constexpr float kRespawnSeconds = 1.2f;
    static constexpr float kBombRadius = 0.55f;
    static constexpr float kBlastRadius = 2.8f;
    static constexpr float kMaxBombSpeed = 11.0f;
    static constexpr float kHandRadius = 0.5f;
    static constexpr int kBalloonsPerPlayer = 6;
    static constexpr float kBalloonRadius = 0.45f;
    // From a balloon bursting to its replacement.
    static constexpr float kRefillSeconds = 2.0f;
    static constexpr int kBombLayer = 28;
    static constexpr int kHandLayer = 29;
    static constexpr int kWallLayer = 30;
    static constexpr int kBlastLayer = 31;

    // The point levels of both players: n balloons burst at once score the sum of the first n.
    static const std::vector<int32_t>& PointLevels();

    static void Register(TickinTimeBombSceneSettings settings = {});
    static void Build(engine::Scene& scene, const TickinTimeBombSceneSettings& settings);
    static std::string RecordingPath();
};

void RegisterTickinTimeBombScene(Lumo::DetectionInputOptions input = {});

}  // namespace Fizzmoor::TickinTimeBomb
