#pragma once

#include "engine/core/Component.h"

#include <glm/glm.hpp>

#include <optional>

namespace engine {
class Collider2D;
}

namespace Fizzmoor::Slicing {

// A body-driven 2D blade (a trigger): the line from where it entered a sliceable object to where it
// left it cuts the object, and the second piece is knocked away.
class SlicingWeapon : public engine::Component {
public:
    float _forceAppliedToCut = 3.0f;
    std::optional<glm::vec2> _triggerEnterPosition;

    void OnOverlapBegan2D(engine::Collider2D& other) override;
    void OnOverlapEnded2D(engine::Collider2D& other) override;
};

}  // namespace Fizzmoor::Slicing
