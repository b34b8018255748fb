#pragma once

#include "engine/core/Component.h"
#include "engine/reactive/Event.h"

#include <cstdint>

namespace Lumo {

// One vigorous-motion result.
struct CrazyMotionDetection {
    float curEnergy = 0.0f;
    // Averaged over the last half second.
    float avgEnergy = 0.0f;
    // Direction reversals counted on each axis.
    int32_t xReps = 0;
    int32_t yReps = 0;
};

// The vigorous-motion detector's result stream, which the scene event bus's shaking triggers
// listen to. Results are raised on the main thread after each pose frame that holds the tracked
// player. The measuring itself (node energies, averaging, repetitions) is not part of this type
// yet; until it is, only a scene or test that raises captureDetection produces results.
class CrazyMotionDetector : public engine::Component {
public:
    engine::Event<const CrazyMotionDetection&> captureDetection;
};

}  // namespace Lumo
