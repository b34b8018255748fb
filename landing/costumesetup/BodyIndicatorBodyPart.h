#pragma once

#include <cstdint>

namespace Fizzmoor::Common {

// The body parts the costume setup checks, each a group of pose nodes.
enum class BodyIndicatorBodyPart : int32_t {
    Head = 0,
    Chest = 1,
    LeftArm = 2,
    RightArm = 3,
    Hips = 4,
    LeftLeg = 5,
    RightLeg = 6,
    Trunk = 7,
    All = 8,
};

}  // namespace Fizzmoor::Common
