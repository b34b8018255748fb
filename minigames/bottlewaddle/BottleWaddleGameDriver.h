#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"

#include <vector>

namespace Fizzmoor::Common {
class PartyGameCore;
}

namespace Fizzmoor::BottleWaddle {

class WaterSprayController;

// Starts the scene's game-start reactions on Playing and, once the sprays open, schedules the
// end: the countdown starts max(T, 8) - 3 seconds later, T being the longest spray, and the core
// ends the game 5 s after that. Main thread.
class BottleWaddleGameDriver : public engine::Component {
public:
    static constexpr float kShortestGame = 8.0f;
    static constexpr float kCountdownLead = 3.0f;

    engine::Event<> onGameStart;
    std::vector<engine::Ref<WaterSprayController>> sprayControllers;
    // Found in the scene at creation.
    engine::Ref<Common::PartyGameCore> gameCore;

    BottleWaddleGameDriver();

    // Schedules the countdown; the seconds from now until the core ends the game.
    float CalculateAndScheduleGameEnd();
    void StartGameCountdown();

    void OnCreated() override;
    void OnStarted() override;
};

}  // namespace Fizzmoor::BottleWaddle
