/*
 * Turns accumulated frame time into whole remaining seconds, and informs the widget, the tick
 * sound and the listeners only when that number changes. StartTimer and OnFrame both go through
 * UpdateRemainingTime, which compares against the number it stored last.
 */
#include "gameruntime/scores/TimeController.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/time/Time.h"
#include "foundation/config/PlatformUtils.h"

#include <fmt/format.h>

#include <cmath>
#include <exception>

namespace Fizzmoor::Common {
namespace {

// Development key: adds this many seconds to a running count.
constexpr float kDevSkipSeconds = 5.0f;

}  // namespace

void TimeController::StartTimer(int duration) {
    if (duration < 0) {
        engine::LogWarning(fmt::format("{}a timer of {} s cannot run; it ends at once", kLogPrefix, duration));
        duration = 0;
    }
    totalTime = duration;
    elapsed = 0.0f;
    // Differs from any duration below INT_MAX, so the update below shows the first number even if
    // the previous count stopped on it.
    remainingTime = INT_MAX;
    // Set before the update, because a duration of 0 becomes Ended inside it.
    state = TimeState::Running;
    UpdateRemainingTime();
}

void TimeController::ShowTimeUp() {
    state = TimeState::Ended;
    if (remainingTime == 0) return;
    remainingTime = 0;
    if (Timer* widget = timer.get()) widget->UpdateTimer("00:00");
}

void TimeController::OnFrame() {
    if constexpr (!PlatformUtils::isProduction && !PlatformUtils::isAppleBuild) {
        if (engine::Input::KeyDown(engine::KeyCode::T)) elapsed += kDevSkipSeconds;
    }
    if (state != TimeState::Running) return;
    elapsed += engine::Time::deltaTime();
    UpdateRemainingTime();
}

void TimeController::UpdateRemainingTime() {
    // Rounding elapsed down keeps each number up for a full second: of 10 s, 0.9 elapsed still
    // shows 10 and 1.0 shows 9.
    const int32_t r = totalTime - static_cast<int32_t>(std::floor(elapsed));
    if (r == remainingTime) return;
    remainingTime = r;
    if (Timer* widget = timer.get()) {
        widget->UpdateTimer(fmt::format("{:02}:{:02}", r / 60, r % 60));
        if (totalTime <= kShortGameSeconds) widget->UpdateBackgroundAndTextColor(kShortGameBackground, kShortGameText);
    }
    if (r >= 0 && r <= kFastTickSeconds) {
        if (engine::AudioSource* source = audioSource.get(); source && fastTickEffect) source->PlayOneShot(fastTickEffect);
        // Set before the listeners run, so one that calls StartTimer on 0 leaves the timer
        // Running.
        if (r == 0) state = TimeState::Ended;
    }
    // A listener that fails must not stop the count.
    try {
        timeUpdated.Invoke(r);
        if (timeDidUpdate) timeDidUpdate(*this, r);
    } catch (const std::exception& error) {
        engine::LogError(fmt::format("{}a listener of {} s failed: {}", kLogPrefix, r, error.what()));
    }
}

}  // namespace Fizzmoor::Common
