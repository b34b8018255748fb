/*
 * Uses up a warm-up first, then sums per-frame rates until the interval's time has run out and
 * publishes their mean through fps_, where subscribers receive it.
 */
#include "foundation/quality/FPSCounter.h"

#include "engine/time/Time.h"
#include "foundation/logging/Logger.h"

#include <fmt/format.h>

#include <algorithm>

void FPSCounter::OnStarted() {
    remainingTimeToSkip = timeToSkip;
    remainingTimeInInterval = updateInterval;
}

void FPSCounter::OnFrame() {
    const float frame = engine::Time::deltaTime();
    if (remainingTimeToSkip > 0.0f) {
        remainingTimeToSkip -= frame;
        return;
    }
    if (frame <= 0.0f) return;
    ++numberOfframesInInterval;
    // Averages the rates of the frames, not frames over time: at time scale 1, frames of 0.1 s and
    // 0.3 s give (10 + 3.33) / 2 = 6.67, not 5.
    totalTimeInInterval += engine::Time::timeScale() / frame;
    remainingTimeInInterval -= frame;
    if (remainingTimeInInterval > 0.0f) return;
    const float value = std::clamp(totalTimeInInterval / static_cast<float>(numberOfframesInInterval), 0.0f, 300.0f);
    totalTimeInInterval = 0.0f;
    numberOfframesInInterval = 0;
    remainingTimeInInterval = updateInterval;
    if (!logged_ && value != 0.0f) {
        logged_ = true;
        Logger::Log(fmt::format("FPSCounter: FPS = {}", value));
    }
    fps_ = value;
}
