#pragma once

#include "engine/async/Task.h"
#include "engine/base/Cancellation.h"
#include "engine/core/Component.h"
#include "engine/reactive/Event.h"

#include <memory>

namespace Fizzmoor::Common {

// FireEvents schedules TriggeredEvents `delay` seconds of scaled time later; a new call replaces
// the pending one. The wait is tested at once and then every frame, so a delay of 0 fires inside
// the call. Main thread; the wait ends with the component.
class FireEventAfterDelay : public engine::Component {
public:
    float delay = 0.0f;
    // Scene-bound.
    engine::Event<> TriggeredEvents;
    double scheduledTime = 0.0;

    void FireEvents();

    void OnDestroyed() override;

private:
    engine::Task<> WaitAndFire(engine::CancellationToken token);

    std::unique_ptr<engine::CancellationSource> wait_;
};

}  // namespace Fizzmoor::Common
