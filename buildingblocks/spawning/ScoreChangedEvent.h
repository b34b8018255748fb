#pragma once

#include <glm/vec3.hpp>

namespace Fizzmoor::Common {

// A score change reported by an attacker spawner.
struct ScoreChangedEvent {
    int playerIndex = 0;
    int scoreDelta = 0;
    // Where the change happened (world).
    glm::vec3 position{0.0f};
};

}  // namespace Fizzmoor::Common
