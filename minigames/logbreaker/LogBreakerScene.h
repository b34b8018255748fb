#pragma once

#include "bodytracking/detection/DetectionInputSetup.h"

#include <cstdint>
#include <optional>
#include <string>

namespace engine {
class Scene;
}

namespace Fizzmoor::LogBreaker {

struct LogBreakerSceneSettings {
    // With no pose or video file and no camera, the bundled recording of two players chopping.
    Lumo::DetectionInputOptions input;
    std::optional<uint32_t> randomSeed;
    bool withSetupScreen = true;
};

// The log-breaking game's scene, registered under its scene name "LogBreaker".
//
// A belt runs along each player's half at hip height, from the outer edge to the middle, bringing
// logs. Each player holds an axe in both hands (it follows the midpoint of the wrists) and chops
// the logs as they pass: a log broken by hits scores 1 for the player who hit it last, a log split
// by one mighty blow scores 2; a log that reaches the middle is lost. Broken logs scatter planks
// that burst into splinters on the floor. The core's timer ends the game.
class LogBreakerScene {
public:
    static constexpr const char* kSceneName = "LogBreaker";
    static constexpr float kBeltY = 3.2f;
    static constexpr float kBeltThickness = 0.35f;
    static constexpr float kLogLength = 2.0f;
    static constexpr float kLogHeight = 0.55f;
    static constexpr int kLogHitPoints = 60;
    static constexpr float kStickToAxeThreshold = 42.0f;
    static constexpr float kOneShotKillThreshold = 46.0f;
    static constexpr float kSpawnInterval = 2.2f;
    static constexpr int kShardLayer = 10;
    static constexpr int kPointsForBreak = 1;
    static constexpr int kPointsForOneShot = 2;

    static void Register(LogBreakerSceneSettings settings = {});
    static void Build(engine::Scene& scene, const LogBreakerSceneSettings& settings);
    static std::string RecordingPath();
};

void RegisterLogBreakerScene(Lumo::DetectionInputOptions input = {});

}  // namespace Fizzmoor::LogBreaker
