/*
 * StartCounting launches the coroutine Count, which takes a length from ComputeDuration, raises
 * tick at once and after each one-second wait, then raises timesUp. The count lives in the members
 * currTime and duration rather than in the coroutine, so OnAppPauseChanged can correct a running
 * count from outside. isCounting admits one coroutine at a time and is not cleared here when the
 * count ends.
 */
#include "buildingblocks/behaviours/TimeBasedBehaviour.h"

#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/base/Random.h"
#include "foundation/appstate/AppClock.h"
#include "foundation/appstate/JollyHopDateTime.h"
#include "foundation/config/PlatformUtils.h"
#include "foundation/devtools/DebugOptions.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <stdexcept>
#include <string>

namespace Fizzmoor::Common {

namespace {

constexpr double kSecondsPerDay = 86400.0;

// Seconds since local midnight now, with the fraction of the current second.
double LocalSecondsOfDay() {
    // One clock reading gives both the calendar seconds and the fraction, so the two can't
    // disagree: 13:30:15.25 local gives 48600 + 15 + 0.25 = 48615.25.
    const double utc = AppClock::UtcNowSeconds();
    const double whole = std::floor(utc);
    const std::time_t seconds = static_cast<std::time_t>(whole);
    std::tm local{};
    localtime_r(&seconds, &local);
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + (utc - whole);
}

}  // namespace

void TimeBasedBehaviour::OnStarted() {
    if (startTiming == StartTiming::OnStart) StartCounting();
}

void TimeBasedBehaviour::StartCounting() {
    if (isCounting) return;
    // Set before Count is called, so a tick or timesUp listener that calls StartCounting again is
    // turned away.
    isCounting = true;
    Count().Forget("TimeBasedBehaviour");
}

float TimeBasedBehaviour::SecondsToEndTime() const {
    const double now = LocalSecondsOfDay();
    double target = endTime.hour * 3600.0 + endTime.minute * 60.0 + endTime.second;
    if (!PlatformUtils::isProduction) {
        if (DebugOptions* options = DebugOptions::Current(); options && options->overrideGameOfTheDayRefreshTime()) {
            target = now + options->gameOfTheDayCountRefreshTime();
        }
    }
    const double left = target - now;
    // An end time already passed, or reached just now, means tomorrow's: at 22:00 with an end of
    // 04:00, 14400 - 79200 = -64800, plus 86400 gives 21600 s, six hours.
    return static_cast<float>(left > 0.0 ? left : left + kSecondsPerDay);
}

float TimeBasedBehaviour::ComputeDuration() {
    switch (mode) {
        case CountingMode::Countdown:
        case CountingMode::CountUp:
            if (dynamicEndTime) {
                if (!timeProvider) {
                    engine::LogError(kMissingTimeProviderError);
                    return duration;
                }
                const auto date = JollyHopDateTime::ParseExact(timeProvider->endDate);
                if (!date) {
                    engine::LogError(std::string(kUnparseableDateError) + timeProvider->endDate);
                    return duration;
                }
                const JollyHopDateTime::DateTime end{std::chrono::local_days(*date)};
                const auto left = std::chrono::duration<double>(end - JollyHopDateTime::Now()).count();
                // A past end date gives 0, so the count ticks once and is up at once.
                return static_cast<float>(std::max(0.0, left));
            }
            if (randomizeDuration) return engine::Random::Range(minDuration, maxDuration);
            return duration;
        case CountingMode::TwentyFourClock:
            return SecondsToEndTime();
    }
    throw std::out_of_range("TimeBasedBehaviour: counting mode " + std::to_string(static_cast<int>(mode)));
}

engine::Task<> TimeBasedBehaviour::Count() {
    const engine::CancellationToken token = destroyCancellationToken();
    for (;;) {
        duration = ComputeDuration();
        currTime = mode == CountingMode::CountUp ? 0.0f : duration;
        tick.Invoke(currTime);
        if (mode == CountingMode::CountUp) {
            // A length of 2.5 ticks 0, 1, 2, 3; a length of 0 skips the loop.
            while (currTime < duration) {
                co_await engine::Delay(1.0, token);
                currTime += 1.0f;
                tick.Invoke(currTime);
            }
        } else {
            while (currTime > 0.0f) {
                co_await engine::Delay(1.0, token);
                currTime -= 1.0f;
                tick.Invoke(currTime);
            }
        }
        timesUp.Invoke();
        // The next round's length is above 0 for an end time within the day, so each round waits
        // at least once instead of spinning.
        if (mode != CountingMode::TwentyFourClock || !repeating) co_return;
        // Starts over towards the next end time, as a fresh StartCounting would.
        isCounting = true;
    }
}

void TimeBasedBehaviour::OnAppPauseChanged(bool isPaused) {
    if (isPaused || mode != CountingMode::TwentyFourClock) return;
    duration = SecondsToEndTime();
    // Count goes on from this value after its current wait; no tick is raised here.
    currTime = duration;
}

}  // namespace Fizzmoor::Common
