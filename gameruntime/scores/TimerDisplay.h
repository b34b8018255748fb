#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

#include <cstdint>

namespace Fizzmoor::Common {

// A text label showing a time span in one display mode. With smart zoom-in each update first
// narrows the mode to the most precise one the span fills, down to `precisionLimit`, and keeps it.
// Main thread.
class TimerDisplay : public engine::Component {
public:
    // The value is also the mode's precision level.
    enum class DisplayMode : int32_t {
        Second = 0,
        MinuteSecond = 1,
        HourMinuteSecond = 2,
        Day = 3,
    };

    // Whole days, hours, minutes and seconds of a span of seconds, as the display shows them.
    struct TimeSpan {
        int64_t totalSeconds = 0;
        int64_t Days() const { return totalSeconds / 86400; }
        int64_t Hours() const { return totalSeconds / 3600 % 24; }
        int64_t Minutes() const { return totalSeconds / 60 % 60; }
        int64_t Seconds() const { return totalSeconds % 60; }
        static TimeSpan FromSeconds(double seconds);
    };

    engine::Ref<engine::ui::Text> timerLabel;
    DisplayMode displayMode = DisplayMode::MinuteSecond;
    bool enableSmartZoomIn = false;
    DisplayMode precisionLimit = DisplayMode::Second;

    // Throws std::out_of_range for a mode outside the four.
    void UpdateTimer(float currentTime);
    DisplayMode GetMostPreciseDisplayModeFromTimeSpan(const TimeSpan& span) const;
    // Throws std::out_of_range naming "displayMode" for a mode outside the four.
    static int GetPrecisionLevelForDisplayMode(DisplayMode mode);
};

}  // namespace Fizzmoor::Common
