#pragma once

#include "engine/core/Component.h"

#include <glm/vec2.hpp>

#include <optional>

namespace Fizzmoor::Common {

// The ripple maker of a 2D water surface, as the event handler's wave reaction calls it; the
// water surface of the mini-games implements it.
class IWaterManualTrigger : public engine::Component {
public:
    // A ripple at the world position; without a factor the surface's own disturbance applies.
    virtual void GenerateRipple(glm::vec2 position, std::optional<float> disturbanceFactor = std::nullopt) = 0;
};

}  // namespace Fizzmoor::Common
