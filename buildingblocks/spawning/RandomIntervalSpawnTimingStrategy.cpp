/*
 * Keeps a chain of delayed calls going: StartTiming drops the pending wait and queues SignalSpawn,
 * which signals and then queues itself again. The delay is drawn anew for each link, so equal
 * bounds give a steady beat.
 */
#include "buildingblocks/spawning/RandomIntervalSpawnTimingStrategy.h"

#include "engine/base/Random.h"

namespace Fizzmoor::Common {

RandomIntervalSpawnTimingStrategy::RandomIntervalSpawnTimingStrategy() {
    RegisterInvokable(kSignalSpawn, [this] { SignalSpawn(); });
}

void RandomIntervalSpawnTimingStrategy::StartTiming() {
    startedSpawn = true;
    // One chain of waits at a time.
    CancelInvoke(kSignalSpawn);
    Invoke(kSignalSpawn, ComputeNextSpawnDelay());
}

void RandomIntervalSpawnTimingStrategy::SignalSpawn() {
    Signal();
    Invoke(kSignalSpawn, ComputeNextSpawnDelay());
}

float RandomIntervalSpawnTimingStrategy::ComputeNextSpawnDelay() const {
    return engine::Random::Range(minInterval, maxInterval);
}

}  // namespace Fizzmoor::Common
