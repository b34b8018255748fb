#pragma once

#include "engine/anim/ParticleSystem.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <glm/vec3.hpp>

namespace Fizzmoor::Common {

// Copies this object's world heading (the y Euler angle) into the emitter shape rotation of
// targetParticleSystem, keeping its x and z. Main thread.
class DescendsTransformYRotationToShapeModuleRotation : public engine::Component {
public:
    engine::Ref<engine::ParticleSystem> targetParticleSystem;
    // The shape settings written last.
    engine::ParticleShapeModule adjustedModule;
    // Euler degrees, the last rotation written.
    glm::vec3 adjustedRotation{0.0f};

    void PassRotation();
};

}  // namespace Fizzmoor::Common
