/*
 * Names the shape of a collage, which selects its export size and camera size.
 */
#pragma once

#include <cstdint>

namespace Fizzmoor::Common {

enum class LayoutOrientation : int32_t { Landscape = 0, Portrait = 1, Square = 2 };

}  // namespace Fizzmoor::Common
