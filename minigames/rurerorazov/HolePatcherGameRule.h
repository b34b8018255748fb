#pragma once

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "minigames/rurerorazov/HolePatcherGameConfig.h"

#include <memory>
#include <vector>

namespace engine {
class GameObject;
}

namespace Fizzmoor::Common {
class PartyGameCore;
}

namespace Fizzmoor::PortholePatch {

class QuadrantSpawnManager;

// The porthole-cleaning game's rule. On the core's states: Setup shows the setup overlay 4 s
// later (by name, "EnableSetupScreen"); Playing starts every player's spawner; Ending requests one
// raw 720-line thumbnail, cancels its pending calls and ends every spawner (their live splats are
// removed). Points come from the splats' completion events on the scene event bus, not from the
// rule; the game ends by time (HandleTimesUp, bound to the timer's time-up). Main thread.
class HolePatcherGameRule : public engine::Component {
public:
    static constexpr float delayBeforeSetupAppear = 4.0f;
    static constexpr double kTimesUpDelay = 0.5;

    std::shared_ptr<const HolePatcherGameConfig> config;
    std::vector<engine::Ref<QuadrantSpawnManager>> playerSpawnManagers;
    engine::Ref<engine::GameObject> setupOverlay;
    bool hasCapturedThumbnail = false;
    engine::Ref<Common::PartyGameCore> gameCore;

    HolePatcherGameRule();

    void EnableSetupScreen();
    // 0.5 s later the core goes to Ending, unless it already is Ending or Ended.
    void HandleTimesUp();
    void EndGame();

    void OnStarted() override;

private:
    void ObserveGameState(int state);
    engine::Task<void> WaitThenSetGameEnding();
};

}  // namespace Fizzmoor::PortholePatch
