/*
 * Keeps a shuffled queue of image orderings and turns the front one into a picture on each call.
 * An absent or empty queue is refilled first through an asynchronous lookup. The ordering then
 * goes to the 2x1 step, which instantiates the layout template under the canvas, lets the layout
 * fill its cells and capture itself, and destroys the instance on success and failure alike.
 * Because both methods suspend, the generator and the layout instance are tracked through Refs and
 * tested after the wait.
 */
#include "media/collage/CollageGenerator.h"

#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "foundation/util/ListExtension.h"
#include "foundation/util/MathUtils.h"
#include "media/collage/CollageGeneratorLayoutExtensions.h"
#include "media/collage/Square2X1Layout.h"

#include <algorithm>
#include <stdexcept>

namespace Fizzmoor::Common {

engine::Task<std::shared_ptr<engine::Texture>> CollageGenerator::GenerateComposedThumbnailsTexture(
    std::shared_ptr<const IThumbnailCollageDefinition> thumbnailCollageDefinition) {
    if (!thumbnailCollageDefinition) throw std::invalid_argument("thumbnailCollageDefinition");
    // The component can be destroyed during the lookup, so no member may be touched after that
    // wait until self has been tested.
    engine::Ref<CollageGenerator> self(this);
    if (!cachedImagePaths || cachedImagePaths->empty()) {
        std::vector<std::string> paths = co_await thumbnailCollageDefinition->GetLocalImagePathsFromComponents();
        if (!self) throw std::runtime_error("CollageGenerator: destroyed while its images were looked up");
        // An ordering holds at most one path per cell: five paths give k = 2, one path gives k =
        // 1, and no paths give k = 0.
        const int k = std::min(static_cast<int>(paths.size()), 2);
        std::vector<std::vector<std::string>> orderings = ::Utils::MathUtils::GetPermutations(paths, k);
        // No image at all: one empty ordering, a picture of placeholders.
        if (orderings.empty()) orderings.emplace_back();
        ::Extensions::ListExtension::Shuffle(orderings);
        cachedImagePaths.emplace(orderings.begin(), orderings.end());
    }
    std::vector<std::string> ordering = std::move(cachedImagePaths->front());
    cachedImagePaths->pop_front();
    if (thumbnailCollageDefinition->compositionStrategy() != CompositionStrategy::Square2X1) {
        throw std::invalid_argument("CollageGenerator: unsupported composition strategy " +
                                    std::to_string(static_cast<int32_t>(thumbnailCollageDefinition->compositionStrategy())));
    }
    co_return co_await PopulateAndCapture2X1Texture(std::move(ordering));
}

engine::Task<std::shared_ptr<engine::Texture>> CollageGenerator::PopulateAndCapture2X1Texture(
    std::vector<std::string> imagePaths) {
    engine::GameObject* canvas = squareCanvas.get();
    engine::Camera* camera = collageCamera.get();
    // Checked before the canvas is activated, so an incomplete setup throws without changing the
    // scene.
    if (!canvas || !camera || !square2X1LayoutTemplate.build) {
        throw std::logic_error("CollageGenerator: the collage camera, canvas and layout template must be set");
    }
    canvas->SetActive(true);
    engine::GameObject& instance = engine::Instantiate(square2X1LayoutTemplate, canvas);
    // The capture waits for the end of the frame, and the instance may be destroyed by then; the
    // Ref prevents a second Destroy through a stale pointer.
    engine::Ref<engine::GameObject> instanceRef(&instance);
    Square2X1Layout* layout = instance.GetComponent<Square2X1Layout>();
    if (!layout) {
        engine::Destroy(&instance);
        throw std::logic_error("CollageGenerator: the layout template makes no Square2X1Layout");
    }
    const std::pair<int, int> outputSize = CollageGeneratorLayoutExtensions::GetExportDimension(layout->layoutOrientation());
    std::shared_ptr<engine::Texture> picture;
    std::exception_ptr failure;
    try {
        picture = co_await layout->GenerateTexture(outputSize, std::move(imagePaths), placeholderTextures, *camera);
    } catch (...) {
        // Held back until the instance has been destroyed, so that both outcomes share one cleanup
        // before the error is rethrown.
        failure = std::current_exception();
    }
    if (engine::GameObject* made = instanceRef.get()) engine::Destroy(made);
    if (failure) std::rethrow_exception(failure);
    co_return picture;
}

}  // namespace Fizzmoor::Common
