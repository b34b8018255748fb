/*
 * Routes eight engine hooks into one event. Each hook names its own timeframe to FireFrom, which
 * drops all but the chosen one, and FireEvents then applies the inherited limits.
 */
#include "buildingblocks/timedevents/FireEventsWithinTimeframe.h"

#include "engine/time/Time.h"

namespace Fizzmoor::Common {

void FireEventsWithinTimeframe::FireEvents(bool forceTriggering) {
    // A forced firing skips allowedToTrigger altogether, so it neither counts towards the maximum
    // nor moves the next allowed time.
    if (!forceTriggering && !allowedToTrigger()) return;
    const float delta = timeframe == Timeframe::onFixedUpdate ? engine::Time::fixedDeltaTime() : engine::Time::deltaTime();
    triggeredWithinTimeframe.Invoke(engine::Time::timeScale(), static_cast<float>(engine::Time::time()), delta,
                                    engine::Time::smoothDeltaTime());
}

void FireEventsWithinTimeframe::FireFrom(Timeframe hook) {
    if (timeframe == hook) FireEvents(false);
}

void FireEventsWithinTimeframe::OnCreated() { FireFrom(Timeframe::onAwake); }
void FireEventsWithinTimeframe::OnStarted() { FireFrom(Timeframe::onStart); }

void FireEventsWithinTimeframe::OnActivated() {
    // Set before FireFrom, so an onEnable firing with a delay of 0.2 is refused: now is not later
    // than now + 0.2.
    nextTriggeringAvailability = engine::Time::time() + delayBetweenTriggers;
    FireFrom(Timeframe::onEnable);
}

void FireEventsWithinTimeframe::OnFrame() { FireFrom(Timeframe::onUpdate); }
void FireEventsWithinTimeframe::OnPhysicsStep() { FireFrom(Timeframe::onFixedUpdate); }
void FireEventsWithinTimeframe::OnLateFrame() { FireFrom(Timeframe::onLateUpdate); }
void FireEventsWithinTimeframe::OnDestroyed() { FireFrom(Timeframe::onDestroy); }
void FireEventsWithinTimeframe::OnDeactivated() { FireFrom(Timeframe::onDisable); }

}  // namespace Fizzmoor::Common
