/*
 * Decides whether a firing may happen, by delay, count and a subclass condition. allowedToTrigger
 * tests and books in one step, so asking without firing still uses up one of the allowed firings.
 */
#include "buildingblocks/timedevents/BatchOfEvents.h"

#include "engine/time/Time.h"

#include <stdexcept>

namespace Fizzmoor::Common {

bool BatchOfEvents::allowedToTrigger() {
    const double now = engine::Time::time();
    if (delayBetweenTriggers != 0.0f && !(now > nextTriggeringAvailability)) return false;
    if (maximumAmountOfTimesTriggered != 0 && amountOfTimesTriggered >= maximumAmountOfTimesTriggered) return false;
    if (!customCondition()) return false;
    nextTriggeringAvailability = delayBetweenTriggers != 0.0f ? now + delayBetweenTriggers : 0.0;
    ++amountOfTimesTriggered;
    // The last firing is booked before the caller fires it, so with a maximum of 3
    // onMaximumExecution runs ahead of the third event.
    if (maximumAmountOfTimesTriggered != 0 && amountOfTimesTriggered >= maximumAmountOfTimesTriggered) {
        onMaximumExecution.Invoke();
        if (disableUponMaximumExecution) SetEnabled(false);
    }
    return true;
}

void BatchOfEvents::FireEvents(bool) { throw std::logic_error("BatchOfEvents.FireEvents: not implemented"); }

void BatchOfEvents::Reset() {
    ResetDelay();
    ResetTriggeringCounts();
}

}  // namespace Fizzmoor::Common
