#include "buildingblocks/spawning/ConstantTimeSpawnTimingStrategy.h"

namespace Fizzmoor::Common {

ConstantTimeSpawnTimingStrategy::ConstantTimeSpawnTimingStrategy() {
    RegisterInvokable(kSignalSpawn, [this] { SignalSpawn(); });
}

void ConstantTimeSpawnTimingStrategy::StartTiming() {
    startedSpawn = true;
    // One repetition at a time: a second start would otherwise double the rate.
    CancelInvoke(kSignalSpawn);
    InvokeRepeating(kSignalSpawn, interval, interval);
}

}  // namespace Fizzmoor::Common
