/*
 * Translates an orientation into the orthographic size that the rig sets when it builds the camera
 * and that each capture sets again; despite the method's name, the result is not a distance.
 */
#include "media/collage/LayoutOrientationExtensions.h"

#include "media/collage/CollageCameraSettings.h"

namespace Fizzmoor::Common {

int LayoutOrientationExtensions::GetCameraDepth(LayoutOrientation layoutOrientation) {
    switch (layoutOrientation) {
        case LayoutOrientation::Square: return CollageCameraSettings::cameraSizeForSquare;
        case LayoutOrientation::Portrait: return CollageCameraSettings::cameraSizeForPortrait;
        default: return CollageCameraSettings::cameraSizeForLandscape;
    }
}

}  // namespace Fizzmoor::Common
