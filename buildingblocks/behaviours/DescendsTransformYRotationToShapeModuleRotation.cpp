/*
 * Copies the heading once per PassRotation call, so a later turn of the object reaches the emitter
 * only with the next call; without a target nothing changes.
 */
#include "buildingblocks/behaviours/DescendsTransformYRotationToShapeModuleRotation.h"

#include "engine/core/Transform.h"

namespace Fizzmoor::Common {

void DescendsTransformYRotationToShapeModuleRotation::PassRotation() {
    if (!targetParticleSystem) return;
    glm::vec3 rotation = targetParticleSystem->shape.rotation;
    rotation.y = transform().eulerAngles().y;
    targetParticleSystem->shape.rotation = rotation;
    adjustedModule = targetParticleSystem->shape;
    adjustedRotation = rotation;
}

}  // namespace Fizzmoor::Common
