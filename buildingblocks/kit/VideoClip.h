#pragma once

#include <filesystem>

namespace Rhythm {

// A video loaded from remote content: the cached file a video player opens.
struct VideoClip {
    std::filesystem::path path;
};

}  // namespace Rhythm
