#pragma once

#include "buildingblocks/spawning/ISpawnTimingStrategy.h"

namespace Fizzmoor::Common {

// Signals after waits drawn uniformly in [minInterval, maxInterval] seconds; each signal schedules
// the next with a new draw ("SignalSpawn").
class RandomIntervalSpawnTimingStrategy : public ISpawnTimingStrategy {
public:
    static constexpr const char* kSignalSpawn = "SignalSpawn";

    float minInterval = 1.0f;
    float maxInterval = 1.0f;

    RandomIntervalSpawnTimingStrategy();
    void StartTiming() override;
    void SignalSpawn();
    float ComputeNextSpawnDelay() const;
};

}  // namespace Fizzmoor::Common
