#pragma once

#include <cstdint>

namespace Fizzmoor::Common {

// How a collage arranges its pictures.
enum class CompositionStrategy : int32_t { Square2X1 = 0 };

}  // namespace Fizzmoor::Common
