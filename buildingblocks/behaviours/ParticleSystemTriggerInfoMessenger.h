#pragma once

#include "engine/anim/Particle.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <vector>

namespace Fizzmoor::Common {

// On a particle system's object: for each particle that entered one of the system's trigger
// colliders in a step, tells the first collider's ParticleSystemTriggerInfoReceiver (when its
// object has one), passing this object. Main thread, after the system's frame step.
class ParticleSystemTriggerInfoMessenger : public engine::Component {
public:
    engine::Ref<engine::ParticleSystem> ps;
    // Reused between steps.
    std::vector<engine::Particle> enter;

    void OnStarted() override;
    void OnParticleOverlap() override;
};

}  // namespace Fizzmoor::Common
