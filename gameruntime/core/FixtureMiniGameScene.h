#pragma once

#include "engine/core/Scene.h"

#include <string>

namespace Fizzmoor::Common {

// A small two-player mini-game scene for tests and headless runs: a party game core with its UI
// manager, a party session controller with two score controllers, the state mirror and the event
// bus, fed by the mock detector playing a bundled pose recording. No setup screen, so play starts
// one frame after the first camera frame; the game lasts kGameSeconds and ends by its timer.
class FixtureMiniGameScene {
public:
    static constexpr const char* kSceneName = "FixtureMiniGame";
    // Under the streaming assets.
    static constexpr const char* kPoseRecording = "poses/one-player-jumping.json";
    static constexpr int kGameSeconds = 20;

    // Registers the builder under kSceneName; calling it again changes nothing.
    static void Register();
    static void Build(engine::Scene& scene);
};

}  // namespace Fizzmoor::Common
