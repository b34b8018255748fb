#pragma once

#include <cstdint>

namespace Lumo {

// One scored limb between two node candidates.
struct PoseLimbCandidate {
    std::int32_t nodeIa = 0;  // index in the candidate list of node type A
    std::int32_t nodeIb = 0;  // index in the candidate list of node type B
    float confidence = 0;     // limb score
    std::int32_t nodeIdA = -1;
    std::int32_t nodeIdB = -1;
    float confA = 0;
    float confB = 0;
};

}  // namespace Lumo
