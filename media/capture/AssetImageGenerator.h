#pragma once

#include "engine/async/Task.h"
#include "media/capture/ImageUtils.h"

#include <cstdint>
#include <string>

namespace Fizzmoor::Common {

// A still picture from a video file.
class AssetImageGenerator {
public:
    enum class Size : int32_t { Size240 = 0 };

    // The video's first picture, scaled to at most 240 pixels on its longer side, saved as JPEG
    // at `filePath`. Another size throws std::invalid_argument; a video without a picture logs
    // "Failed to generate asset image" and throws std::runtime_error. Decoding runs on a worker;
    // continues on the main thread.
    static engine::Task<void> GenerateAsync(std::string videoPath, Size size, ImageUtils::OutputType outputType,
                                            std::string filePath);
};

}  // namespace Fizzmoor::Common
