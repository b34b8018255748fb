#pragma once

#include "buildingblocks/poseutils/Expirable.h"
#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/reactive/Event.h"

#include <cstdint>
#include <memory>

namespace Fizzmoor::Common {

// A whole-second count for scene wiring: down from a length that is fixed, random or derived from
// a seasonal end date, up to such a length, or down to a time of day (daily refreshes). Each second
// of scaled game time raises `tick` with the count; the end raises `timesUp`. A finished
// Countdown or CountUp stays finished; a repeating TwentyFourClock starts over towards the next
// end time. Main thread.
class TimeBasedBehaviour : public engine::Component {
public:
    static constexpr const char* kMissingTimeProviderError = "TimeProvider must be provided to derive duration";
    static constexpr const char* kUnparseableDateError = "Unable to parse date ";

    enum class StartTiming : int32_t { OnStart = 0, Manual = 1 };
    enum class CountingMode : int32_t { Countdown = 0, CountUp = 1, TwentyFourClock = 2 };
    // A time of day, local.
    struct EndTime {
        int32_t hour = 0;
        int32_t minute = 0;
        int32_t second = 0;
    };

    StartTiming startTiming = StartTiming::OnStart;
    CountingMode mode = CountingMode::Countdown;
    // Only for Countdown and CountUp without dynamicEndTime: a length drawn in [minDuration, maxDuration].
    bool randomizeDuration = false;
    // Seconds; recomputed at each start unless fixed.
    float duration = 0.0f;
    EndTime endTime;
    bool repeating = true;
    // The length runs to midnight at the start of timeProvider's end date (app clock).
    bool dynamicEndTime = false;
    std::shared_ptr<const Expirable> timeProvider;
    float minDuration = 0.0f;
    float maxDuration = 0.0f;
    // Scene-bound: the count in seconds.
    engine::Event<float> tick;
    engine::Event<> timesUp;
    float currTime = 0.0f;
    bool isCounting = false;

    // Starts a count unless one runs (or a Countdown or CountUp has finished).
    void StartCounting();

    void OnStarted() override;
    // Back from the background, a TwentyFourClock count resumes from the true time left.
    void OnAppPauseChanged(bool isPaused) override;

    // The length of a count in the current mode (logs and keeps `duration` on bad seasonal data).
    // Throws std::out_of_range for a mode outside the enumeration.
    float ComputeDuration();

private:
    engine::Task<> Count();
    float SecondsToEndTime() const;
};

}  // namespace Fizzmoor::Common
