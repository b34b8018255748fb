/*
 * Delays an event with a coroutine that compares scaled time with scheduledTime.
 */
#include "buildingblocks/timedevents/FireEventAfterDelay.h"

#include "engine/async/Awaitables.h"
#include "engine/time/Time.h"

namespace Fizzmoor::Common {

void FireEventAfterDelay::FireEvents() {
    scheduledTime = engine::Time::time() + delay;
    // The old wait reads the same scheduledTime, so if it were not cancelled, both waits would
    // fire at the new time.
    if (wait_) wait_->Cancel();
    wait_ = std::make_unique<engine::CancellationSource>(
        engine::CancellationSource::CreateLinked({destroyCancellationToken()}));
    WaitAndFire(wait_->Token()).Forget("FireEventAfterDelay");
}

engine::Task<> FireEventAfterDelay::WaitAndFire(engine::CancellationToken token) {
    while (engine::Time::time() < scheduledTime) co_await engine::NextFrame(token);
    TriggeredEvents.Invoke();
}

void FireEventAfterDelay::OnDestroyed() {
    if (wait_) wait_->Cancel();
}

}  // namespace Fizzmoor::Common
