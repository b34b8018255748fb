#pragma once

#include "buildingblocks/spawning/ISpawnTimingStrategy.h"
#include "buildingblocks/spawning/IntervalCurve.h"
#include "engine/core/Ref.h"

#include <optional>

namespace Fizzmoor::Common {

class PartyGameCore;

// Signals in the first frame after StartTiming, then whenever the time since the last signal
// reaches intervalCurve(fraction of the game played), the fraction being the time since the start
// over the core's party-match game duration. Without a game core it never signals (logged once).
class GameDurationBasedSpawnTimingStrategy : public ISpawnTimingStrategy {
public:
    IntervalCurve intervalCurve;
    std::optional<double> lastSpawnTime;
    double gameStartTime = 0.0;
    // Found in the scene when the component wakes, unless set before.
    engine::Ref<PartyGameCore> partyGameCore;

    void StartTiming() override;
    void OnCreated() override;
    void OnFrame() override;

private:
    bool missingCoreLogged_ = false;
};

}  // namespace Fizzmoor::Common
