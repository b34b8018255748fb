#pragma once

#include "engine/async/Task.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {
class Texture;
}

namespace Fizzmoor::Common {

// Still-picture files.
class ImageUtils {
public:
    enum class OutputType : int32_t { Jpeg = 0 };

    static constexpr int kJpegQuality = 75;

    // Writes the texture as a JPEG at quality 75 and releases it. The bytes go to a temporary
    // name beside `filePath` (encoding and writing on a worker), which is then renamed onto it, so
    // a second save replaces the file and a failed one leaves the old file (or none) untouched;
    // `overwriteExisting` changes nothing. Another output type throws std::invalid_argument; a
    // failed write throws std::runtime_error. Continues on the main thread.
    static engine::Task<void> SaveTextureAsync(std::shared_ptr<engine::Texture> texture, OutputType outputType,
                                               std::string filePath, bool overwriteExisting);
};

}  // namespace Fizzmoor::Common
