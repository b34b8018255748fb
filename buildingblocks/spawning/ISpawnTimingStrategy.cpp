/*
 * Turns the relay's notifications into spawn callbacks.
 */
#include "buildingblocks/spawning/ISpawnTimingStrategy.h"

#include <memory>

namespace Fizzmoor::Common {

engine::Subscription ISpawnTimingStrategy::SubscribeSpawnNext(std::function<void()> onSignal,
                                                               engine::CancellationToken token) {
    // Subscribing delivers the relay's current value at once, which is no signal. The flag is
    // shared so that copies of the callback agree on it.
    auto skipCurrent = std::make_shared<bool>(true);
    engine::Subscription subscription = mSpawnNextRelay.Subscribe([this, skipCurrent, onSignal](const int&) {
        if (*skipCurrent) {
            *skipCurrent = false;
            return;
        }
        if (startedSpawn) onSignal();
    });
    subscription.AddTo(token);
    // Also ends with the component, because the callback uses this.
    subscription.AddTo(destroyCancellationToken());
    return subscription;
}

}  // namespace Fizzmoor::Common
