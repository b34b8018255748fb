#pragma once

#include "engine/async/Task.h"
#include "media/collage/CompositionStrategy.h"

#include <string>
#include <vector>

namespace Fizzmoor::Common {

// What a collage shows: its arrangement and the local image files of its components.
class IThumbnailCollageDefinition {
public:
    virtual ~IThumbnailCollageDefinition() = default;

    virtual CompositionStrategy compositionStrategy() const = 0;
    // Local image paths in component order; components without a picture are left out.
    // Completes on the main thread.
    virtual engine::Task<std::vector<std::string>> GetLocalImagePathsFromComponents() const = 0;
};

}  // namespace Fizzmoor::Common
