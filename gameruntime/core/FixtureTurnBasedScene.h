#pragma once

#include "engine/core/Scene.h"

namespace Fizzmoor::Common {

// The fixture mini-game played in turns, for tests and headless runs: player one's turn, player
// two's turn, then both together, each kTurnSeconds long with a short pause between, each lighting
// its players' half of the field. The turns end the game well before the fixture's timer would.
class FixtureTurnBasedScene {
public:
    static constexpr const char* kSceneName = "FixtureTurnBased";
    static constexpr float kTurnSeconds = 4.0f;
    static constexpr float kPauseSeconds = 1.0f;

    // Registers the builder under kSceneName; calling it again changes nothing.
    static void Register();
    static void Build(engine::Scene& scene);
};

}  // namespace Fizzmoor::Common
