#pragma once

#include "engine/core/Component.h"

#include <glm/vec3.hpp>

#include <cstdint>

namespace Fizzmoor::Common {

// Shifts positions between the two players' halves, for scenes that mirror one layout into both.
class TwoPlayerAreaTransform : public engine::Component {
public:
    enum class TransformType : int32_t { None = 0, FromLeftToRight = 1, FromRightToLeft = 2 };

    TransformType poseTransform = TransformType::None;
    TransformType targetTransform = TransformType::None;

    // `areaWidth` is the full width of the play area in world units; a shift is half of it.
    glm::vec3 TransformPosePosition(glm::vec3 position, float areaWidth) const;
    glm::vec3 TransformTargetPosition(glm::vec3 position, float areaWidth) const;

private:
    static glm::vec3 Shift(TransformType type, glm::vec3 position, float areaWidth);
};

}  // namespace Fizzmoor::Common
