#pragma once

#include "media/collage/CompositionStrategy.h"

namespace Fizzmoor::Common {

struct CollageDisplayViewModel {
    float widthToHeightAspectRatio = 1.0f;

    // Square2X1: 1. Any other strategy throws std::logic_error (invalid operation).
    static CollageDisplayViewModel From(CompositionStrategy compositionStrategy);

    bool operator==(const CollageDisplayViewModel&) const = default;
};

}  // namespace Fizzmoor::Common
