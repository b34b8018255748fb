#pragma once

#include "engine/ui/ScreenOrientation.h"

// The screen orientation folded to two values: Portrait for portrait and upside-down portrait,
// LandscapeLeft for everything else (either landscape, automatic rotation, unknown).
class ScreenOrientationUtil {
public:
    static engine::ui::ScreenOrientation orientation();
    static engine::ui::ScreenOrientation Fold(engine::ui::ScreenOrientation reported);
};
