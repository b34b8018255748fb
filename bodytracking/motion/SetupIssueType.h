#pragma once

#include <cstdint>

namespace Lumo {

// A placement problem of one player in the camera picture.
enum class SetupIssueType : int32_t {
    None = 0,
    NoPose = 1,
    ChestTooHigh = 2,
    ChestTooLow = 3,
    ChestTooLeft = 4,
    ChestTooRight = 5,
    TooFar = 6,
    TooClose = 7,
    NotAtCenter = 8,
};

}  // namespace Lumo
