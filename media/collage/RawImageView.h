#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/RawImage.h"

#include <memory>

namespace engine {
class Texture;
}

namespace Fizzmoor::Common {

// An image widget with the picture it shows. Main thread.
class RawImageView : public engine::Component {
public:
    engine::Ref<engine::ui::RawImage> imageView;

    const std::shared_ptr<engine::Texture>& texture() const { return currentCollage; }
    // Stores the picture and shows it.
    void SetTexture(std::shared_ptr<engine::Texture> value);

    std::shared_ptr<engine::Texture> currentCollage;
};

}  // namespace Fizzmoor::Common
