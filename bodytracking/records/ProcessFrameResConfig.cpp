/*
 * Steps the shorter-edge setting through a fixed cycle and leaves the other settings alone.
 */
#include "bodytracking/records/ProcessFrameResConfig.h"

namespace Lumo {

void ProcessFrameResConfig::SetProcessFrameResToNext() {
    switch (shorterEdgeLength) {
    case ProcessFrameShorterEdgeLength::Low_144: shorterEdgeLength = ProcessFrameShorterEdgeLength::Med_360; break;
    case ProcessFrameShorterEdgeLength::Med_360: shorterEdgeLength = ProcessFrameShorterEdgeLength::High_720; break;
    case ProcessFrameShorterEdgeLength::High_720: shorterEdgeLength = ProcessFrameShorterEdgeLength::Max; break;
    // Max arrives here and wraps round; so would a number outside the enum, which keeps the cycle
    // from sticking.
    default: shorterEdgeLength = ProcessFrameShorterEdgeLength::Low_144; break;
    }
}

}  // namespace Lumo
