/*
 * Rebuilds the position axis by axis from the source or from startingPosition, which OnCreated
 * must record before the first frame overwrites it.
 */
#include "buildingblocks/posefollowers/TransformFollower.h"

#include "engine/core/GameObject.h"

#include <algorithm>

namespace Fizzmoor::Common {

void TransformFollower::OnCreated() { startingPosition = transform().position(); }

void TransformFollower::OnFrame() {
    engine::GameObject* input = inputTransform.get();
    if (!input) return;
    const glm::vec3 p = input->transform().position();
    float x = lockX ? startingPosition.x : p.x;
    // Applies to a locked x as well; std::clamp needs minX <= maxX.
    if (clampX) x = std::clamp(x, minX, maxX);
    const float y = lockY ? startingPosition.y : p.y;
    const float z = lockZ ? startingPosition.z : p.z;
    transform().SetPosition({x, y, z});
}

}  // namespace Fizzmoor::Common
