/*
 * Starts both belts from one shared configuration, whose start time is read once when the
 * component starts, so the two belts run from the same moment.
 */
#include "minigames/logbreaker/LogBreakerDriver.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/time/Time.h"
#include "gameruntime/definitions/BestOfNMetagameConfig.h"
#include "minigames/common/ConveyorBelt.h"
#include "minigames/common/ConveyorBeltConfig.h"

#include <fmt/format.h>

namespace Fizzmoor::LogBreaker {

void LogBreakerDriver::OnStarted() {
    Fizzmoor::Common::ConveyorBeltConfig belt;
    belt.startTime = engine::Time::time();
    belt.gameDuration = metagameConfig ? metagameConfig->defaultGameDuration : BestOfNMetagameConfig{}.defaultGameDuration;
    belt.playerIndex = 0;
    belt.playSfx = true;
    for (int player = 0; player < 2; ++player) {
        Fizzmoor::Common::ConveyorBelt* conveyor = playerConveyorBelts[static_cast<size_t>(player)].get();
        if (!conveyor) {
            // A missing belt is logged with the player counted from one and then skipped, so the
            // other player's belt still starts.
            engine::LogError(fmt::format("LogBreakerDriver: {} has no belt for player {}", gameObject().GetSceneObjectPath(),
                                         player + 1));
            continue;
        }
        conveyor->SetStart(player == 0 ? belt : belt.CopyWith(1, true));
    }
}

}  // namespace Fizzmoor::LogBreaker
