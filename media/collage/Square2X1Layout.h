#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "media/collage/ICollageGeneratorLayout.h"
#include "media/collage/PhotoStripsLayoutContainer.h"

#include <memory>
#include <vector>

namespace Fizzmoor::Common {

// A square collage of up to two pictures, one cell above the other. Made from a template for each
// collage and destroyed after its picture is rendered. Main thread.
class Square2X1Layout : public engine::Component, public ICollageGeneratorLayout {
public:
    // The cells, filled from the first.
    engine::Ref<PhotoStripsLayoutContainer> layoutContainer;

    // The 720p picture size.
    static std::pair<int, int> thumbnailSize();

    IntRange supportedNumberOfImages() const override { return {1, 2}; }
    LayoutOrientation layoutOrientation() const override { return LayoutOrientation::Square; }
    // Cell i shows image i (decoded from its file) while there are images, then placeholder
    // i - images while there are placeholders; other cells keep what the template shows. An image
    // file that cannot be read fails the task.
    engine::Task<std::shared_ptr<engine::Texture>> GenerateTexture(
        std::pair<int, int> outputSize, std::vector<std::string> rawImagePaths,
        std::vector<std::shared_ptr<engine::Texture>> placeholderTextures, engine::Camera& collageCamera) override;

private:
    // Keeps the cells' pictures alive while the layout is drawn.
    std::vector<std::shared_ptr<engine::Texture>> cellTextures_;
};

}  // namespace Fizzmoor::Common
