#pragma once

#include "engine/core/Component.h"

namespace Fizzmoor::Common {

// Orthographic sizes of the collage camera per layout orientation.
class CollageCameraSettings : public engine::Component {
public:
    static constexpr int cameraSizeForLandscape = 400;
    static constexpr int cameraSizeForSquare = 538;
    static constexpr int cameraSizeForPortrait = 950;
};

}  // namespace Fizzmoor::Common
