#pragma once

#include <cstdint>

namespace Fizzmoor::PortholePatch {

// Where a spawner placed a target: its player and its quadrant (0..3) of that player's half.
struct QuadrantTargetMetadata {
    int32_t playerIndex = 0;
    int32_t quadrantIndex = 0;
};

}  // namespace Fizzmoor::PortholePatch
