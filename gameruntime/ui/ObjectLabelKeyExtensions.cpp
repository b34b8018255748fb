/*
 * Treats the keys from First to Tenth as one inclusive integer range and numbers them by their
 * distance from First, so a key two above First gives level 2. The conversion checks the range
 * itself before subtracting.
 */
#include "gameruntime/ui/ObjectLabelKeyExtensions.h"

#include <stdexcept>

namespace Fizzmoor::Common {

bool ObjectLabelKeyExtensions::IsLabelConvertibleToPointLevel(ObjectLabel::Key key) {
    auto value = static_cast<int32_t>(key);
    return value >= static_cast<int32_t>(ObjectLabel::Key::First) && value <= static_cast<int32_t>(ObjectLabel::Key::Tenth);
}

int ObjectLabelKeyExtensions::ConvertToPointLevel(ObjectLabel::Key key) {
    if (!IsLabelConvertibleToPointLevel(key)) {
        throw std::invalid_argument(
            "This key is not a valid point level, please guard with `IsLabelConvertibleToPointLevel` first");
    }
    return static_cast<int32_t>(key) - static_cast<int32_t>(ObjectLabel::Key::First);
}

}  // namespace Fizzmoor::Common
