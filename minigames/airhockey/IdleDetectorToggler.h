#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <vector>

namespace engine {
class GameObject;
}

namespace Fizzmoor::Common {
class BazaarPartyGameSessionController;
}

namespace Fizzmoor::AirHockey {

// Switches the two side detectors by who leads: the leader's detector on (index 0 for the left
// player, 1 for the right), both off on a tie. Run at start and on score changes. Main thread.
class IdleDetectorToggler : public engine::Component {
public:
    engine::Ref<Fizzmoor::Common::BazaarPartyGameSessionController> sessionController;
    std::vector<engine::Ref<engine::GameObject>> idleSideDetector;

    void OnStarted() override;
    void UpdateIdleDetectorState();
};

}  // namespace Fizzmoor::AirHockey
