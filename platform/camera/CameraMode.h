#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// One picture mode a camera offers: its size and its pixel format as four characters ("MJPG",
// "YUYV", ...).
struct CameraMode {
    int32_t width = 0;
    int32_t height = 0;
    std::string format;

    bool operator==(const CameraMode&) const = default;
    std::string ToString() const;
    // Width / height within one pixel of 16:9 (or 9:16).
    bool IsSixteenByNine() const;

    // The sizes asked for first, in order, each in Motion-JPEG and then YUYV.
    static const std::vector<CameraMode>& PreferredModes();
    // The formats a capture reads, the ones that need the least bandwidth for a large picture first.
    static const std::vector<std::string>& ReadableFormats();

    // The mode to open among `offered`: the first preferred 16:9 mode the camera has; otherwise the
    // readable mode nearest in size to width x height (the earlier readable format on a tie). None
    // when no offered mode has a readable format.
    static std::optional<CameraMode> Choose(const std::vector<CameraMode>& offered, int32_t width, int32_t height);
};

}  // namespace platform
