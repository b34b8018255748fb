#pragma once

#include "engine/anim/Animator.h"
#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "foundation/messaging/AsyncMessageBroker.h"
#include "gameruntime/core/ARGameCore.h"

#include <cstdint>
#include <vector>

namespace Fizzmoor::Common {

// The hearts of a single-player game: shown one by one when the game starts playing, shown and
// hidden one at a time as the health changes (clamped to the number of hearts), and once none is
// left the game core goes to Ending after endGameDelay seconds (never with a negative delay), the
// game-over object comes on 200 ms later and the music object goes off at once. Main thread.
class HealthController : public engine::Component {
public:
    static constexpr const char* kShowParameter = "Show";
    static constexpr double kGameOverDelaySeconds = 0.2;

    engine::Ref<ARGameCore> gameCore;
    // Seconds between two hearts coming on.
    float enableInterval = 0.1f;
    // Seconds between the last heart going and Ending.
    float endGameDelay = 3.0f;
    std::vector<engine::Ref<engine::GameObject>> hearts;
    int32_t health = 0;
    // The first animator in each heart, in heart order (null where a heart has none).
    std::vector<engine::Ref<engine::Animator>> heartAnimators;
    int showHash = engine::Animator::StringToHash(kShowParameter);
    bool endGameTriggered = false;
    engine::Ref<engine::GameObject> gameOver;
    engine::Ref<engine::GameObject> bgm;
    // Every change's delta.
    AsyncMessageBroker<int32_t> onHealthUpdated;

    // Sets health + delta, publishes the delta, returns the new health.
    int32_t UpdateHealth(int32_t delta);
    void SetHealth(int32_t value);
    // Switches the hearts on one by one, enableInterval seconds apart.
    void StartGame();

    void OnStarted() override;

private:
    engine::Task<void> ShowHearts();
    engine::Task<void> EndGame();
    void SetShow(int32_t heart, bool shown);
};

}  // namespace Fizzmoor::Common
