#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "gameruntime/scores/Timer.h"

#include <glm/vec4.hpp>

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>

namespace Fizzmoor::Common {

// The on-screen countdown of a timed game, on the object tagged "Timer" (the game cores find it
// there and end it with the game). StartTimer(duration) runs it: every frame the scaled frame time
// is added to `elapsed`, and once per whole second the remaining time is written as "mm:ss" into
// `timer`, the last 5 seconds and 0 tick, 0 ends it, and timeUpdated then timeDidUpdate are raised
// with the remaining seconds. A game of 10 s or less shows a yellow-green timer with black text for
// its whole run. Any state but Running leaves the count where it is. Main thread.
class TimeController : public engine::Component {
public:
    enum class TimeState : int32_t {
        Initializing = 0,
        Running = 1,
        Frozen = 2,
        Ended = 3,
    };
    // Declared with the widget; nothing reads it.
    enum class TimeCountingMode : int32_t {
        StopWatch = 0,
        Countdown = 1,
        HitPoint = 2,
    };

    static constexpr const char* kTag = "Timer";
    // Ticks play for remaining times 0 to this, inclusive.
    static constexpr int32_t kFastTickSeconds = 5;
    // Games of this length or shorter get the short-game colours.
    static constexpr int32_t kShortGameSeconds = 10;
    static constexpr glm::vec4 kShortGameBackground{0.84f, 1.0f, 0.0f, 1.0f};
    static constexpr glm::vec4 kShortGameText{0.0f, 0.0f, 0.0f, 1.0f};
    static constexpr const char* kLogPrefix = "TimeController: ";

    engine::Ref<Timer> timer;
    engine::Ref<engine::AudioSource> audioSource;
    std::shared_ptr<engine::AudioClip> fastTickEffect;
    // The remaining seconds, once per whole second; 0 is the time-up.
    engine::Event<int> timeUpdated;
    std::function<void(TimeController&, int)> timeDidUpdate;
    TimeState state = TimeState::Initializing;
    // Whole seconds left; the largest int until the first update.
    int32_t remainingTime = INT_MAX;
    // Seconds of the count.
    int32_t totalTime = 0;
    // Seconds counted so far (scaled game time).
    float elapsed = 0.0f;

    // Counts `duration` seconds from now (a second start counts afresh). A negative duration is
    // logged and counted as 0, so the timer ends at once.
    void StartTimer(int duration);
    // The time is up: shows 00:00 and ends, without raising the updates (the game that ran out of
    // time ends itself).
    void ShowTimeUp();

    void OnFrame() override;

private:
    void UpdateRemainingTime();
};

}  // namespace Fizzmoor::Common
