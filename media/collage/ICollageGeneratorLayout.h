#pragma once

#include "engine/async/Task.h"
#include "media/collage/LayoutOrientation.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class Camera;
class Texture;
}  // namespace engine

namespace Fizzmoor::Common {

// An inclusive range of picture counts.
struct IntRange {
    int min = 0;
    int max = 0;
    bool operator==(const IntRange&) const = default;
};

// A collage layout: fills its cells with pictures and renders itself through the collage camera.
class ICollageGeneratorLayout {
public:
    virtual ~ICollageGeneratorLayout() = default;

    virtual IntRange supportedNumberOfImages() const = 0;
    virtual LayoutOrientation layoutOrientation() const = 0;
    // A new picture of `outputSize` (width, height) that the caller owns. Main thread.
    virtual engine::Task<std::shared_ptr<engine::Texture>> GenerateTexture(
        std::pair<int, int> outputSize, std::vector<std::string> imagePaths,
        std::vector<std::shared_ptr<engine::Texture>> placeholderTextures, engine::Camera& collageCamera) = 0;
};

}  // namespace Fizzmoor::Common
