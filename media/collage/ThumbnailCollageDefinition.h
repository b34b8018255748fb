#pragma once

#include "media/collage/IThumbnailCollageDefinition.h"
#include "media/party/CollageComponent.h"

#include <vector>

namespace Fizzmoor::Common {

// A collage of the given components. SessionThumbnail components are looked up (and downloaded
// when only the backend has them) through the party file store; CopycatPose components are their
// own paths. Main thread.
class ThumbnailCollageDefinition final : public IThumbnailCollageDefinition {
public:
    ThumbnailCollageDefinition(CompositionStrategy compositionStrategy, std::vector<CollageComponent> components)
        : compositionStrategy_(compositionStrategy), components_(std::move(components)) {}

    CompositionStrategy compositionStrategy() const override { return compositionStrategy_; }
    const std::vector<CollageComponent>& components() const { return components_; }

    // The lookups run together; the answer keeps component order without the ones that gave none.
    engine::Task<std::vector<std::string>> GetLocalImagePathsFromComponents() const override;

private:
    CompositionStrategy compositionStrategy_;
    std::vector<CollageComponent> components_;
};

}  // namespace Fizzmoor::Common
