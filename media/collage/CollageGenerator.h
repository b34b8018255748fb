#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "media/collage/IThumbnailCollageDefinition.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Camera;
class Texture;
}  // namespace engine

namespace Fizzmoor::Common {

// Renders square collage pictures (1080x1080) of a definition's images. Each call shows the next
// of the orderings of the images that it drew at the last refill, in random order; the
// definition's images are asked for only when none is left, so successive calls show every
// ordering once before any repeats. A picture with fewer images than cells shows placeholders in
// the rest; a definition without images gives a picture of placeholders only.
//
// The scene sets the camera, placeholders, template and canvas (CollageRig builds a working set).
// Main thread; one generation at a time per generator (they share the queue, canvas and camera).
class CollageGenerator : public engine::Component {
public:
    // The orthographic camera that renders the square canvas.
    engine::Ref<engine::Camera> collageCamera;
    // Pictures for cells without an image, in cell order.
    std::vector<std::shared_ptr<engine::Texture>> placeholderTextures;
    // Builds a Square2X1Layout object.
    engine::Prefab square2X1LayoutTemplate;
    // Holds a layout while it is rendered.
    engine::Ref<engine::GameObject> squareCanvas;
    // Orderings still to show, front first; absent until first needed.
    std::optional<std::deque<std::vector<std::string>>> cachedImagePaths;

    // A new picture the caller owns. A composition other than Square2X1 fails with
    // std::invalid_argument (the ordering is used up); an unreadable image fails with its error.
    engine::Task<std::shared_ptr<engine::Texture>> GenerateComposedThumbnailsTexture(
        std::shared_ptr<const IThumbnailCollageDefinition> thumbnailCollageDefinition);
    // Renders one Square2X1 picture of the paths (at most two are shown).
    engine::Task<std::shared_ptr<engine::Texture>> PopulateAndCapture2X1Texture(std::vector<std::string> imagePaths);
};

}  // namespace Fizzmoor::Common
