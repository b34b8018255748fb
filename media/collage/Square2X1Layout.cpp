/*
 * Loads up to two image files into the layout's cells, fills the remaining cells with
 * placeholders, and then has the collage camera capture the result. The cells receive only texture
 * references, so the layout itself owns the textures until the capture is over. An unreadable or
 * undecodable file throws before the capture starts, and the generator then destroys the layout.
 */
#include "media/collage/Square2X1Layout.h"

#include "engine/render/Texture.h"
#include "engine/render/UiRenderer.h"
#include "media/collage/CollageGeneratorLayoutExtensions.h"
#include "media/recording/SceneRecorderQualityExtensions.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace Fizzmoor::Common {
namespace {

std::vector<uint8_t> ReadImageFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("CollageGenerator: cannot read " + path + ": " + std::strerror(errno));
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration. An empty file yields an empty vector.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw std::runtime_error("CollageGenerator: cannot read " + path);
    return bytes;
}

}  // namespace

std::pair<int, int> Square2X1Layout::thumbnailSize() {
    return SceneRecorderQualityExtensions::Dimensions(SceneRecorder::Quality::P720);
}

engine::Task<std::shared_ptr<engine::Texture>> Square2X1Layout::GenerateTexture(
    std::pair<int, int> outputSize, std::vector<std::string> rawImagePaths,
    std::vector<std::shared_ptr<engine::Texture>> placeholderTextures, engine::Camera& collageCamera) {
    const size_t maximum = static_cast<size_t>(supportedNumberOfImages().max);
    if (rawImagePaths.size() > maximum) rawImagePaths.resize(maximum);
    const std::vector<engine::Ref<engine::ui::RawImage>> noCells;
    // Both branches are existing objects, so this binds a reference and copies nothing. Without a
    // container the loop below does not run, and the template is captured as it stands.
    const auto& cells = layoutContainer ? layoutContainer->imageCells : noCells;
    const size_t images = rawImagePaths.size();
    // Drops the textures of an earlier run before the cells get new ones.
    cellTextures_.clear();
    for (size_t i = 0; i < images + placeholderTextures.size() && i < cells.size(); ++i) {
        std::shared_ptr<engine::Texture> texture;
        if (i < images) {
            const auto [width, height] = thumbnailSize();
            texture = std::make_shared<engine::Texture>(width, height);
            texture->SetFilterMode(engine::FilterMode::Trilinear);
            if (!texture->LoadImage(ReadImageFile(rawImagePaths[i]))) {
                throw std::runtime_error("CollageGenerator: not a JPEG or PNG picture: " + rawImagePaths[i]);
            }
        } else {
            // Placeholders count from their own start: with one image, cell 1 shows placeholder 1
            // - 1 = 0. The loop bound keeps this index in range.
            texture = placeholderTextures[i - images];
        }
        // A null placeholder uses up its cell, which keeps the template's look.
        if (!texture) continue;
        cellTextures_.push_back(texture);
        if (engine::ui::RawImage* cell = cells[i].get()) cell->SetTexture(engine::UiRenderer::TextureRefOf(texture));
    }
    co_return co_await CollageGeneratorLayoutExtensions::CaptureTexture(*this, outputSize, collageCamera);
}

}  // namespace Fizzmoor::Common
