#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"

namespace Lumo {
class CrazyMotionDetector;
struct CrazyMotionDetection;
}  // namespace Lumo

namespace Fizzmoor::Common {

// Adds up vigorous-motion energy and fires energyDidPassThreshold each time the sum passes
// energyEventThreshold, then starts again from 0. Results arrive on the main thread from the
// detector's captureDetection, subscribed when the component starts and until it is destroyed.
class CrazyMotionEventTrigger : public engine::Component {
public:
    // Energies below this count as 0.
    float minimumCrazyMotionThreshold = 5.0f;
    engine::Ref<Lumo::CrazyMotionDetector> crazyMotionDetector;
    // Accumulated energy that fires the event (strictly passed).
    float energyEventThreshold = 10.0f;
    // Factor applied to each counted energy.
    float multiplier = 1.0f;
    // Scene-bound.
    engine::Event<> energyDidPassThreshold;
    float currEnergy = 0.0f;

    void HandleDetection(const Lumo::CrazyMotionDetection& detection);

    void OnStarted() override;
};

}  // namespace Fizzmoor::Common
