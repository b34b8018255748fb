/*
 * Translates a configured direction into the terms the distance calculators work with: single
 * directions, an axis and a sign along it.
 */
#include "buildingblocks/posemotion/MeasurementDirectionExtensions.h"

#include <stdexcept>
#include <string>

namespace Fizzmoor::Common {

// The result is never empty; the detector builds one rolling calculator per entry.
std::vector<MeasurementDirection> MeasurementDirectionExtensions::BrokenDownDirections(MeasurementDirection direction) {
    switch (direction) {
        case MeasurementDirection::UpOnly:
        case MeasurementDirection::DownOnly:
        case MeasurementDirection::LeftOnly:
        case MeasurementDirection::RightOnly:
            return {direction};
        case MeasurementDirection::Horizontal:
            return {MeasurementDirection::LeftOnly, MeasurementDirection::RightOnly};
        case MeasurementDirection::Vertical:
            return {MeasurementDirection::UpOnly, MeasurementDirection::DownOnly};
    }
    // Reached when the value matches none of the cases, such as a bad number cast to the enum.
    // With no default label, compilers can warn about a new enumerator left unhandled.
    throw std::out_of_range("measurementDirection: " + std::to_string(static_cast<int>(direction)));
}

bool MeasurementDirectionExtensions::IsHorizontal(MeasurementDirection direction) {
    return direction == MeasurementDirection::LeftOnly || direction == MeasurementDirection::RightOnly ||
           direction == MeasurementDirection::Horizontal;
}

// Horizontal and Vertical also give false, so the answer means something only for a single
// direction.
bool MeasurementDirectionExtensions::IsPositiveDirection(MeasurementDirection direction) {
    return direction == MeasurementDirection::DownOnly || direction == MeasurementDirection::RightOnly;
}

}  // namespace Fizzmoor::Common
