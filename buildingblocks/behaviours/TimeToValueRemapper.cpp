/*
 * OnFrame advances the time and ends the run, while a separate coroutine publishes intermediate
 * values. The two share currTime, which StartRemapping resets before launching the coroutine
 * because its loop condition reads it.
 */
#include "buildingblocks/behaviours/TimeToValueRemapper.h"

#include "engine/async/Awaitables.h"
#include "engine/time/Time.h"

#include <algorithm>

namespace Fizzmoor::Common {

void TimeToValueRemapper::StartRemapping() {
    currTime = 0.0f;
    isRemapping = true;
    PublishPeriodically().Forget("TimeToValueRemapper");
}

engine::Task<> TimeToValueRemapper::PublishPeriodically() {
    const engine::CancellationToken token = destroyCancellationToken();
    // A length of 10 with an interval of 3 publishes near 3, 6 and 9; an interval of 0 or less
    // publishes nothing in between.
    while (enableRecurrentUpdate && updateInterval > 0.0f && duration > currTime + updateInterval) {
        co_await engine::Delay(updateInterval, token);
        PublishCurrentValue();
    }
}

void TimeToValueRemapper::OnFrame() {
    if (!isRemapping || currTime > duration) return;
    currTime += engine::Time::deltaTime();
    if (currTime >= duration) {
        // Cleared before the event, so a listener that calls StartRemapping keeps its new run.
        isRemapping = false;
        onTimesUp.Invoke();
        if (autoPublishValueWhenTimeEnds) PublishCurrentValue();
    }
}

float TimeToValueRemapper::GetCurrentValue() const {
    // A length of 0 or less is over at once (rather than a NaN fraction).
    const float fraction = duration > 0.0f ? std::min(currTime / duration, 1.0f) : 1.0f;
    return remapCurveZeroValue + curve.Evaluate(fraction) * (remapCurveOneValue - remapCurveZeroValue);
}

void TimeToValueRemapper::PublishCurrentValue() { onValueUpdate.Invoke(GetCurrentValue()); }

}  // namespace Fizzmoor::Common
