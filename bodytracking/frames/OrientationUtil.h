#pragma once

#include <cstdint>

namespace Lumo {

// Screen orientations: unknown 0, portrait 1, portrait upside down 2, landscape left 3,
// landscape right 4; only 1 to 4 are valid.
struct OrientationUtil {
    // Degrees for the native camera: 2 -> 180, 3 -> 270, 4 -> 90, anything else -> 0.
    static int32_t GetScreenOrientationAngle(int orientation);

    // The screen's current orientation as the device reports it (0 when it reports none, the
    // default on a desktop). Main thread; the app or a test sets it.
    static int ScreenOrientation();
    static void SetScreenOrientation(int orientation);
};

}  // namespace Lumo
