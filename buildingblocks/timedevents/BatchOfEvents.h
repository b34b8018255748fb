#pragma once

#include "buildingblocks/timedevents/IPackedEvents.h"
#include "engine/core/Component.h"
#include "engine/reactive/Event.h"

namespace Fizzmoor::Common {

// The limits of a family of event components: at most maximumAmountOfTimesTriggered firings
// (0: no limit), at least delayBetweenTriggers seconds of scaled time apart (0: none), and a
// condition subclasses may add. Reaching the maximum fires onMaximumExecution and, when
// disableUponMaximumExecution, switches the component off until Reset and re-enabling.
class BatchOfEvents : public engine::Component, public IPackedEvents {
public:
    bool disableUponMaximumExecution = true;
    int maximumAmountOfTimesTriggered = 0;
    int amountOfTimesTriggered = 0;
    float delayBetweenTriggers = 0.0f;
    // Earliest time (scaled seconds) of the next firing.
    double nextTriggeringAvailability = 0.0;
    // Scene-bound.
    engine::Event<> onMaximumExecution;

    bool allowedToTrigger() override;
    virtual bool customCondition() { return true; }
    // The base has none: throws std::logic_error ("not implemented").
    void FireEvents(bool forceTriggering) override;
    virtual void Reset();
    virtual void ResetDelay() { nextTriggeringAvailability = 0.0; }
    virtual void ResetTriggeringCounts() { amountOfTimesTriggered = 0; }
};

}  // namespace Fizzmoor::Common
