/*
 * Keeps one process-wide orientation code and maps codes to degrees; the setter stores its
 * argument unchecked, and a code outside 2 to 4 maps to 0.
 */
#include "bodytracking/frames/OrientationUtil.h"

#include <atomic>

namespace Lumo {
namespace {
std::atomic<int> gScreenOrientation{0};
}

int32_t OrientationUtil::GetScreenOrientationAngle(int orientation) {
    switch (orientation) {
    case 2: return 180;
    case 3: return 270;
    case 4: return 90;
    default: return 0;
    }
}

int OrientationUtil::ScreenOrientation() { return gScreenOrientation.load(); }

void OrientationUtil::SetScreenOrientation(int orientation) { gScreenOrientation = orientation; }

}  // namespace Lumo
