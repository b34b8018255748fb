/*
 * Counts frames against unscaled time and rewrites the label every frame, so slowing or pausing
 * the game does not distort the reading.
 */
#include "foundation/devtools/PerfStats.h"

#include "engine/time/Time.h"

#include <fmt/format.h>

void PerfStats::OnStarted() { intervalStart = static_cast<float>(engine::Time::unscaledTime()); }

void PerfStats::OnFrame() {
    intervalFrameCount += 1.0f;
    auto now = static_cast<float>(engine::Time::unscaledTime());
    // The window closes on the first frame past the interval, so the count is divided by the time
    // that really elapsed.
    if (now > intervalStart + interval) {
        lastFpsAvg = intervalFrameCount / (now - intervalStart);
        intervalFrameCount = 0.0f;
        intervalStart = now;
    }
    if (label) {
        float frame = engine::Time::unscaledDeltaTime();
        label(Format(frame > 0.0f ? 1.0f / frame : 0.0f, lastFpsAvg));
    }
}

std::string PerfStats::Format(float current, float average) { return fmt::format("FPS: {:5.1f} {:5.1f}", current, average); }
