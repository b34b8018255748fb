#pragma once

#include <memory>
#include <string>
#include <utility>

namespace engine {
class Texture;
}

namespace Fizzmoor::Common {

// Image files into textures.
class TextureUtils {
public:
    // A texture of `size` with trilinear filtering, then given the PNG or JPEG file's own size
    // and pixels. A missing or broken file throws std::runtime_error.
    static std::shared_ptr<engine::Texture> CreateFromPath(const std::string& path, std::pair<int, int> size);
};

}  // namespace Fizzmoor::Common
