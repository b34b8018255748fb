#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/RawImage.h"

#include <glm/glm.hpp>

namespace Fizzmoor::Common {

// Scrolls a background picture seamlessly: its texture offset is frac(offsetSpeed x t) per
// component, t being the seconds since the app started, and is put back when the app quits.
class OffsetScrolling : public engine::Component {
public:
    engine::Ref<engine::ui::RawImage> targetImage;
    glm::vec2 offsetSpeed{0.0f, 0.0f};
    glm::vec2 initialOffset{0.0f, 0.0f};

    void OnStarted() override;
    void OnFrame() override;
    void OnAppQuitting() override;
    void OffsetRolling();

private:
    void SetOffset(glm::vec2 offset);
    // The shown part of the texture, kept as at start so that rounding never creeps in.
    glm::vec2 size_{1.0f, 1.0f};
};

}  // namespace Fizzmoor::Common
