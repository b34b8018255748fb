/*
 * Rounds a float to the nearest multiple: 7.5 with multiple 5 gives 10.
 */
#include "foundation/util/MathUtils.h"

#include <cmath>

namespace Utils {

int MathUtils::RoundToMultiple(float value, int multiple) {
    return multiple * static_cast<int>(std::round(value / static_cast<float>(multiple)));
}

}  // namespace Utils
