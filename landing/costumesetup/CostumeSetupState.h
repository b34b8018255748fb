#pragma once

#include <cstdint>

namespace Fizzmoor::Common {

// Progress of the costume setup screen and of each player's container.
enum class CostumeSetupState : int32_t { AwaitingTrunk = 0, DetectingNodes = 1, Ready = 2 };

}  // namespace Fizzmoor::Common
