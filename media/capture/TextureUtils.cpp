/*
 * Reads an image file whole into memory, decodes it and loads the pixels into a new texture.
 */
#include "media/capture/TextureUtils.h"

#include "engine/render/ImageCodec.h"
#include "engine/render/Texture.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace Fizzmoor::Common {

std::shared_ptr<engine::Texture> TextureUtils::CreateFromPath(const std::string& path, std::pair<int, int> size) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("TextureUtils: cannot read " + path);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Sizes below 1 are raised to 1, so {0, -5} starts as a 1 x 1 texture before LoadImage brings
    // in the picture.
    auto texture = std::make_shared<engine::Texture>(std::max(size.first, 1), std::max(size.second, 1));
    texture->SetFilterMode(engine::FilterMode::Trilinear);
    texture->LoadImage(engine::ImageCodec::Decode(bytes));
    return texture;
}

}  // namespace Fizzmoor::Common
