#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <array>
#include <memory>

class BestOfNMetagameConfig;

namespace Fizzmoor::Common {
class ConveyorBelt;
}

namespace Fizzmoor::LogBreaker {

// Starts both players' belts when it starts: from now, over the game's default duration, player
// one's belt (index 0) and player two's (index 1), both with their sound.
class LogBreakerDriver : public engine::Component {
public:
    std::array<engine::Ref<Fizzmoor::Common::ConveyorBelt>, 2> playerConveyorBelts;
    // Only defaultGameDuration (whole seconds) is read; the default settings when none.
    std::shared_ptr<const BestOfNMetagameConfig> metagameConfig;

    void OnStarted() override;
};

}  // namespace Fizzmoor::LogBreaker
