#pragma once

#include "buildingblocks/spawning/ISpawnTimingStrategy.h"

namespace Fizzmoor::Common {

// Signals every `interval` seconds of scaled time, the first one interval after StartTiming
// (a repeating invoke of "SignalSpawn"). Starting again restarts the repetition.
class ConstantTimeSpawnTimingStrategy : public ISpawnTimingStrategy {
public:
    static constexpr const char* kSignalSpawn = "SignalSpawn";

    float interval = 1.0f;

    ConstantTimeSpawnTimingStrategy();
    void StartTiming() override;
    void SignalSpawn() { Signal(); }
};

}  // namespace Fizzmoor::Common
