/*
 * Compares camera picture modes and chooses the one to open. Choose first looks for an exact match
 * in the preferred list and ignores the requested size; only if that fails does it rank the
 * readable modes by their distance from that size.
 */
#include "platform/camera/CameraMode.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace platform {

std::string CameraMode::ToString() const { return std::to_string(width) + "x" + std::to_string(height) + " " + format; }

bool CameraMode::IsSixteenByNine() const {
    if (width <= 0 || height <= 0) return false;
    // 64-bit values keep the products below from overflowing. One pixel of the longer side shifts
    // the difference by 9, hence the limit: 1366x768 gives 12294 - 12288 = 6 and passes.
    const int64_t longer = std::max(width, height), shorter = std::min(width, height);
    // longer / shorter == 16 / 9 within a pixel of the longer side.
    return std::llabs(longer * 9 - shorter * 16) <= 9;
}

const std::vector<CameraMode>& CameraMode::PreferredModes() {
    static const std::vector<CameraMode> modes = {
        {1280, 720, "MJPG"}, {1280, 720, "YUYV"}, {960, 540, "MJPG"}, {960, 540, "YUYV"},
        {848, 480, "MJPG"},  {848, 480, "YUYV"},  {640, 360, "MJPG"}, {640, 360, "YUYV"},
    };
    return modes;
}

const std::vector<std::string>& CameraMode::ReadableFormats() {
    static const std::vector<std::string> formats = {"MJPG", "JPEG", "YUYV", "UYVY", "RGB3", "BGR3", "GREY"};
    return formats;
}

std::optional<CameraMode> CameraMode::Choose(const std::vector<CameraMode>& offered, int32_t width, int32_t height) {
    for (const CameraMode& wanted : PreferredModes())
        if (std::find(offered.begin(), offered.end(), wanted) != offered.end()) return wanted;
    const auto& readable = ReadableFormats();
    std::optional<CameraMode> best;
    int64_t bestDistance = std::numeric_limits<int64_t>::max();
    size_t bestFormat = readable.size();
    for (const CameraMode& mode : offered) {
        // The position in the list serves as the rank, lower being better; the list's size means
        // unreadable.
        const size_t format = static_cast<size_t>(std::find(readable.begin(), readable.end(), mode.format) - readable.begin());
        if (format == readable.size() || mode.width <= 0 || mode.height <= 0) continue;
        // For a request of 640x480, 800x600 scores 160 + 120 = 280 and beats 320x240 with 320 +
        // 240 = 560.
        const int64_t distance = std::llabs(static_cast<int64_t>(mode.width) - width) + std::llabs(static_cast<int64_t>(mode.height) - height);
        // Strict comparisons keep the mode offered first when distance and format are both equal.
        if (distance < bestDistance || (distance == bestDistance && format < bestFormat)) {
            best = mode;
            bestDistance = distance;
            bestFormat = format;
        }
    }
    return best;
}

}  // namespace platform
