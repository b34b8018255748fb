#pragma once

#include "engine/anim/ParticleSystem.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace Fizzmoor::Common {

// Receiver of coordinate events: a burst of amountToEmit particles of itsParticleSystem at the
// given place.
class SetPositionAndRotation : public engine::Component {
public:
    int amountToEmit = 0;
    engine::Ref<engine::ParticleSystem> itsParticleSystem;

    // Moves the particle system's object to the position and rotation (world), then emits.
    void EmitOnPositionAndRotation(engine::GameObject* reference, glm::vec3 position, glm::quat rotation);
};

}  // namespace Fizzmoor::Common
