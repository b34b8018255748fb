#pragma once

#include <cstdint>

namespace Fizzmoor::Common {

// To whom a scene object or score belongs: player one plays on the left half, player two on the right.
enum class Agent : int32_t { PlayerOne = 0, PlayerTwo = 1, Environment = 2 };

}  // namespace Fizzmoor::Common
