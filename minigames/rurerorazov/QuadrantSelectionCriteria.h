#pragma once

#include <cstdint>

namespace Fizzmoor::PortholePatch {

// How a quadrant spawner picks the quadrant of its next target.
enum class QuadrantSelectionCriteria : int32_t {
    MinimumCurrentContents = 0,
    MinimumAllTimeContents = 1,
    WeightedAllTimeContents = 2
};

}  // namespace Fizzmoor::PortholePatch
