/*
 * Cuts a time down to whole seconds and writes it to a label as seconds, mm:ss, hh:mm:ss or a
 * localised day text. UpdateTimer makes the span, lets smart zoom-in choose the mode, then
 * formats. The chosen mode is stored in displayMode and is the starting point of the next update.
 */
#include "gameruntime/scores/TimerDisplay.h"

#include "foundation/localisation/LocalizedStringKey.h"

#include <fmt/format.h>

#include <cmath>
#include <stdexcept>
#include <string>

namespace Fizzmoor::Common {

TimerDisplay::TimeSpan TimerDisplay::TimeSpan::FromSeconds(double seconds) {
    // A NaN or negative time shows as 0; the display has no negative spans.
    if (!(seconds > 0.0)) return {};
    // Fractions are dropped, so 59.9 shows as 59.
    return {static_cast<int64_t>(std::floor(seconds))};
}

int TimerDisplay::GetPrecisionLevelForDisplayMode(DisplayMode mode) {
    switch (mode) {
        case DisplayMode::Second:
        case DisplayMode::MinuteSecond:
        case DisplayMode::HourMinuteSecond:
        case DisplayMode::Day: return static_cast<int>(mode);
    }
    throw std::out_of_range("displayMode: " + std::to_string(static_cast<int32_t>(mode)));
}

TimerDisplay::DisplayMode TimerDisplay::GetMostPreciseDisplayModeFromTimeSpan(const TimeSpan& span) const {
    if (!enableSmartZoomIn) return displayMode;
    // A lower level is finer. With a limit of Second, 45 s takes MinuteSecond (1) to Second (0);
    // from then on 0 < 0 fails and the mode stays.
    if (GetPrecisionLevelForDisplayMode(precisionLimit) < GetPrecisionLevelForDisplayMode(displayMode)) {
        // Largest unit first: 3700 s has no days but one hour, so it gives HourMinuteSecond.
        if (span.Days() > 0) return DisplayMode::Day;
        if (span.Hours() > 0) return DisplayMode::HourMinuteSecond;
        if (span.Minutes() > 0) return DisplayMode::MinuteSecond;
        return DisplayMode::Second;
    }
    return displayMode;
}

void TimerDisplay::UpdateTimer(float currentTime) {
    const TimeSpan span = TimeSpan::FromSeconds(currentTime);
    if (enableSmartZoomIn) displayMode = GetMostPreciseDisplayModeFromTimeSpan(span);
    std::string text;
    switch (displayMode) {
        // Uses the whole total, so 125 s reads "125" and not "5".
        case DisplayMode::Second: text = fmt::format("{}", span.totalSeconds); break;
        case DisplayMode::MinuteSecond: text = fmt::format("{:02}:{:02}", span.Minutes(), span.Seconds()); break;
        case DisplayMode::HourMinuteSecond:
            text = fmt::format("{:02}:{:02}:{:02}", span.Hours(), span.Minutes(), span.Seconds());
            break;
        case DisplayMode::Day: {
            const auto days = static_cast<int>(span.Days());
            // 0 days takes the singular text too.
            text = days > 1 ? LocalizedStringKey::TIMER_DISPLAY_DAYS.GetLocalizedString(days)
                            : LocalizedStringKey::TIMER_DISPLAY_DAY.GetLocalizedString(days);
            break;
        }
        // With zoom-in off this is the first check of displayMode; throwing here leaves the
        // label's old text in place.
        default:
            throw std::out_of_range("displayMode: " + std::to_string(static_cast<int32_t>(displayMode)));
    }
    if (engine::ui::Text* label = timerLabel.get()) label->SetText(text);
}

}  // namespace Fizzmoor::Common
