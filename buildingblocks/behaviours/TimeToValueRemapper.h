#pragma once

#include "buildingblocks/costumes/ScalingCurve.h"
#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/reactive/Event.h"

namespace Fizzmoor::Common {

// Maps the elapsed fraction of `duration` (scaled game time) through `curve` onto the range from
// remapCurveZeroValue (curve 0) to remapCurveOneValue (curve 1) and publishes it: every
// `updateInterval` seconds while more than one interval is left (with enableRecurrentUpdate),
// and once at the end with autoPublishValueWhenTimeEnds. Main thread.
class TimeToValueRemapper : public engine::Component {
public:
    float duration = 0.0f;
    float remapCurveZeroValue = 0.0f;
    float remapCurveOneValue = 1.0f;
    // Over 0..1, flat beyond its ends.
    ScalingCurve curve{{{0.0f, 0.0f}, {1.0f, 1.0f}}};
    bool autoPublishValueWhenTimeEnds = false;
    bool enableRecurrentUpdate = false;
    float updateInterval = 0.0f;
    // Scene-bound: the current value.
    engine::Event<float> onValueUpdate;
    engine::Event<> onTimesUp;
    // Seconds since StartRemapping; -1 before the first.
    float currTime = -1.0f;
    bool isRemapping = false;

    // Restarts the time at 0; an earlier call's periodic publishing runs on to its own end.
    void StartRemapping();
    float GetCurrentValue() const;
    void PublishCurrentValue();

    void OnFrame() override;

private:
    engine::Task<> PublishPeriodically();
};

}  // namespace Fizzmoor::Common
