#pragma once

#include <cstdint>

namespace Lumo {

// One term of a weighted point of body nodes.
struct NodeIndexWithRatio {
    // Index into Pose::nodes.
    int32_t nodeIndex = 0;
    float ratio = 0;
};

}  // namespace Lumo
