#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/RawImage.h"

#include <vector>

namespace Fizzmoor::Common {

// The cells of a collage layout, filled from the first.
class PhotoStripsLayoutContainer : public engine::Component {
public:
    std::vector<engine::Ref<engine::ui::RawImage>> imageCells;
};

}  // namespace Fizzmoor::Common
