#pragma once

#include "gameruntime/definitions/ObjectLabel.h"

namespace Fizzmoor::Common {

// Label keys as point levels (indexes into a score controller's point levels).
class ObjectLabelKeyExtensions {
public:
    // True for First to Tenth.
    static bool IsLabelConvertibleToPointLevel(ObjectLabel::Key key);
    // 0 to 9 for First to Tenth; throws std::invalid_argument for any other key.
    static int ConvertToPointLevel(ObjectLabel::Key key);
};

}  // namespace Fizzmoor::Common
