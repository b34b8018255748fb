#pragma once

#include "bodytracking/detection/DetectionInputSetup.h"

#include <string>

namespace engine {
class Scene;
}

namespace Fizzmoor::Common {

struct BuildingBlocksFixtureSettings {
    // With no pose or video file and no camera, the bundled recording of two players raising their
    // hands at different paces is played.
    Lumo::DetectionInputOptions input;
    // Seconds of play.
    int gameSeconds = 20;
};

// A two-player scene assembled from the scene event bus's building blocks alone, with no rule
// class: each player has a launch star at the top of their raised outer hand and a balloon spawner
// beside them. A hand reaching the star publishes a launch (a collision trigger), a handler asks
// the spawner for the next balloon (red, 10 points, or gold, 25, in turn); a hand passing a balloon
// pops it (the balloon's own trigger), and the balloon's handlers score for its owner and destroy
// it. Every third pop of a player publishes a streak (an event counter) worth 50 more. The core
// opens the bus on Playing (a game-state handler spawns each player's first balloon) and closes it
// after "OnGameEnding" (another clears every balloon); the core's timer ends the game.
class BuildingBlocksFixtureScene {
public:
    static constexpr const char* kSceneName = "BuildingBlocksFixture";
    // Points of the point levels First, Second, Third.
    static constexpr int kRedPoints = 10;
    static constexpr int kGoldPoints = 25;
    static constexpr int kStreakPoints = 50;
    static constexpr int kStreakEvery = 3;

    // Registers the builder under kSceneName (replacing an earlier registration).
    static void Register(BuildingBlocksFixtureSettings settings = {});
    static void Build(engine::Scene& scene, const BuildingBlocksFixtureSettings& settings);

    // The bundled race recording under the streaming assets.
    static std::string RaceRecordingPath();
    // Event ids of player 0 or 1.
    static std::string LaunchEvent(int player);
    static std::string PopEvent(int player);
    static std::string StreakEvent(int player);
};

}  // namespace Fizzmoor::Common
