#pragma once

#include "buildingblocks/timedevents/BatchOfEvents.h"

#include <cstdint>

namespace Fizzmoor::Common {

// Fires triggeredWithinTimeframe (time scale, current time, delta time, smoothed delta time) from
// one engine hook, within the limits of BatchOfEvents. Each activation restarts the delay, so the
// first firing after it waits one delayBetweenTriggers. Main thread.
class FireEventsWithinTimeframe : public BatchOfEvents {
public:
    enum class Timeframe : int32_t {
        onAwake = 0,
        onStart = 1,
        onEnable = 2,
        onUpdate = 3,
        onFixedUpdate = 4,
        onLateUpdate = 5,
        onDestroy = 6,
        onDisable = 7
    };

    Timeframe timeframe = Timeframe::onUpdate;
    // Scene-bound: time scale, time, delta (the fixed step for onFixedUpdate), smoothed delta.
    engine::Event<float, float, float, float> triggeredWithinTimeframe;

    void FireEvents(bool forceTriggering) override;

    void OnCreated() override;
    void OnStarted() override;
    void OnActivated() override;
    void OnFrame() override;
    void OnPhysicsStep() override;
    void OnLateFrame() override;
    void OnDestroyed() override;
    void OnDeactivated() override;

private:
    void FireFrom(Timeframe hook);
};

}  // namespace Fizzmoor::Common
