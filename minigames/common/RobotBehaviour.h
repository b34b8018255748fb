#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <vector>

namespace engine {
class GameObject;
}

namespace Fizzmoor::Common {

class PoseNodeFollower;

// The flip-flop robot: FlipX and FlipY mirror the body points it follows and its artwork.
class RobotBehaviour : public engine::Component {
public:
    std::vector<engine::Ref<PoseNodeFollower>> nodesToFlip;
    engine::Ref<engine::GameObject> transformContainerToFlip;

    // Toggles flipX of every follower, then negates the container's horizontal scale.
    void FlipX();
    // Toggles flipY of every follower, then negates the container's vertical scale.
    void FlipY();
};

}  // namespace Fizzmoor::Common
