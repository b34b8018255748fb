#pragma once

#include "engine/core/Scene.h"

namespace Fizzmoor::Common {

// A small single-player (one-score) scene for tests and headless runs: a single-player game core
// with a one-score session controller, the score HUD, three hearts and a timer, fed by the mock
// detector playing a bundled pose recording. No setup screen: play starts one frame after the
// first camera frame. While a player is seen the score rises by one each second; a heart is lost
// every kSecondsPerHeart seconds, and when the last one goes the hearts end the game.
class FixtureSinglePlayerScene {
public:
    static constexpr const char* kSceneName = "FixtureSinglePlayer";
    // Under the streaming assets.
    static constexpr const char* kPoseRecording = "poses/one-player-jumping.json";
    static constexpr int kHearts = 3;
    static constexpr int kSecondsPerHeart = 5;

    // Registers the builder under kSceneName; calling it again changes nothing.
    static void Register();
    static void Build(engine::Scene& scene);
};

}  // namespace Fizzmoor::Common
