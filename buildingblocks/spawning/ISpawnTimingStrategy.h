#pragma once

#include "engine/base/Cancellation.h"
#include "engine/core/Component.h"
#include "engine/reactive/ReactiveProperty.h"
#include "engine/reactive/Subscription.h"

#include <functional>

namespace Fizzmoor::Common {

// The clock of a spawn manager: a component on the spawner's own object that signals when the
// next object is due. Signals are assignments of 0 to mSpawnNextRelay (each notifies, equal or
// not); spawnNext delivers the later ones (never the relay's current value) while startedSpawn.
// Main thread.
class ISpawnTimingStrategy : public engine::Component {
public:
    engine::ReactiveProperty<int> mSpawnNextRelay{0};
    bool startedSpawn = false;

    // The signal stream: `onSignal` for every later signal while started, until `token` is
    // cancelled.
    engine::Subscription SubscribeSpawnNext(std::function<void()> onSignal, engine::CancellationToken token);
    virtual void StartTiming() = 0;

protected:
    void Signal() { mSpawnNextRelay = 0; }
};

}  // namespace Fizzmoor::Common
