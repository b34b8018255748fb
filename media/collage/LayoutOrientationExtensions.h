#pragma once

#include "media/collage/LayoutOrientation.h"

namespace Fizzmoor::Common {

class LayoutOrientationExtensions {
public:
    // The collage camera's orthographic size: Square 538, Portrait 950, anything else 400.
    static int GetCameraDepth(LayoutOrientation layoutOrientation);
};

}  // namespace Fizzmoor::Common
