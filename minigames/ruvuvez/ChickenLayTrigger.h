#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <glm/vec3.hpp>

#include <optional>
#include <vector>

namespace engine {
class GameObject;
}

namespace Fizzmoor::Common {
class PartyGameCore;
}

namespace Fizzmoor::EggDrop {

class ChickenBehaviour;

// The scene's binding from a player's movement to their chicken: while the game is being played,
// the distance the watched body points (active ones only) travel is added up, and every
// `distancePerCommand` world units give the chicken one lay command. A point that appears, or
// jumps further than `maximumStep` in one frame (a tracking jump, not a movement), adds nothing.
// Main thread.
class ChickenLayTrigger : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> watchedNodes;
    engine::Ref<ChickenBehaviour> chicken;
    engine::Ref<Fizzmoor::Common::PartyGameCore> gameCore;  // none: always counts
    float distancePerCommand = 1.2f;
    float maximumStep = 2.0f;
    float travelled = 0.0f;

    void OnFrame() override;

private:
    std::vector<std::optional<glm::vec3>> last_;
};

}  // namespace Fizzmoor::EggDrop
