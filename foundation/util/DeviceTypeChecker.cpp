/*
 * Sorts a screen into phone or tablet by its shape and, if the density is above zero, by its
 * diagonal.
 */
#include "foundation/util/DeviceTypeChecker.h"

#include <algorithm>
#include <cmath>

DeviceType DeviceTypeChecker::GetDeviceType(int widthPixels, int heightPixels, float dpi) {
    int longer = std::max(widthPixels, heightPixels);
    int shorter = std::min(widthPixels, heightPixels);
    // Integer division: 1920 × 1080 gives 1, 2160 × 1080 gives 2.
    bool wide = shorter > 0 && longer / shorter > 1;
    bool small = false;
    if (dpi > 0.0f) {
        float w = widthPixels / dpi;
        float h = heightPixels / dpi;
        small = std::sqrt(w * w + h * h) <= 6.5f;
    }
    return small || wide ? DeviceType::Phone : DeviceType::Tablet;
}
