/*
 * Mirrors a robot along one axis by toggling the flip of its listed followers and negating its
 * container's local scale; empty references are skipped.
 */
#include "minigames/common/RobotBehaviour.h"

#include "buildingblocks/posefollowers/PoseNodeFollower.h"
#include "engine/core/GameObject.h"

namespace Fizzmoor::Common {

void RobotBehaviour::FlipX() {
    for (const auto& follower : nodesToFlip) {
        if (follower) follower->ToggleFlipX();
    }
    if (engine::GameObject* container = transformContainerToFlip.get()) {
        glm::vec3 scale = container->transform().localScale();
        // Negating keeps the magnitude, so 1.5 becomes -1.5 and a second call brings back 1.5.
        scale.x = -scale.x;
        container->transform().SetLocalScale(scale);
    }
}

void RobotBehaviour::FlipY() {
    for (const auto& follower : nodesToFlip) {
        if (follower) follower->ToggleFlipY();
    }
    if (engine::GameObject* container = transformContainerToFlip.get()) {
        glm::vec3 scale = container->transform().localScale();
        scale.y = -scale.y;
        container->transform().SetLocalScale(scale);
    }
}

}  // namespace Fizzmoor::Common
