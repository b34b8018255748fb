#pragma once

#include "gameruntime/eventbus/MeasurementDirection.h"

#include <vector>

namespace Fizzmoor::Common {

class MeasurementDirectionExtensions {
public:
    // The single directions a setting stands for: Horizontal is LeftOnly and RightOnly, Vertical is
    // UpOnly and DownOnly, a single direction is itself. Any other value throws std::out_of_range
    // naming "measurementDirection".
    static std::vector<MeasurementDirection> BrokenDownDirections(MeasurementDirection direction);
    // LeftOnly, RightOnly and Horizontal measure x; everything else y.
    static bool IsHorizontal(MeasurementDirection direction);
    // DownOnly and RightOnly: the measured pixel coordinate grows.
    static bool IsPositiveDirection(MeasurementDirection direction);
};

}  // namespace Fizzmoor::Common
