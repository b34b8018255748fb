#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Slider.h"

#include <glm/glm.hpp>

// Eases its object's local height towards a point of `hightRange` chosen by a slider, every
// frame by the smoothed frame duration.
class SwitchHight : public engine::Component {
public:
    glm::vec2 hightRange{0.0f, 4.0f};
    engine::Ref<engine::ui::Slider> slider;
    glm::vec3 adjustedPosition{0.0f};

    void OnFrame() override;
};
