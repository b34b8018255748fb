#pragma once

#include <cstdint>

namespace Fizzmoor::Common {

// Direction of a measured body movement, in camera-image directions (y grows downward).
enum class MeasurementDirection : int32_t {
    UpOnly = 0,
    DownOnly = 1,
    LeftOnly = 2,
    RightOnly = 3,
    Horizontal = 4,
    Vertical = 5
};

}  // namespace Fizzmoor::Common
