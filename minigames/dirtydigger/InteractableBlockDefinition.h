#pragma once

#include <cstdint>
#include <memory>

namespace engine {
class Sprite;
}

namespace Fizzmoor::DirtyDigger {

// One kind of interactable block of a cave: its look, its points and how often it is drawn.
struct InteractableBlockDefinition {
    std::shared_ptr<engine::Sprite> sprite;
    int32_t pointValue = 0;
    // Relative frequency among the kinds.
    int32_t spawnRateWeight = 1;
};

}  // namespace Fizzmoor::DirtyDigger
