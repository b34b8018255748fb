#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <optional>

namespace engine::ui {
class Text;
}

namespace Fizzmoor::Common {

// A floating score label: shows the score ("+N" above 0), drifts up and destroys its object.
class PopScore : public engine::Component {
public:
    engine::Ref<engine::ui::Text> scoreLabel;
    glm::vec4 positiveColor{1.0f, 1.0f, 1.0f, 1.0f};
    glm::vec4 negativeColor{1.0f, 0.0f, 0.0f, 1.0f};
    float animationYDelta = 2.0f;
    float animationDuration = 2.0f;  // seconds
    int32_t score = 0;
    std::optional<glm::vec3> overrideTransformDelta;
    std::optional<glm::vec4> overrideColor;

    void OnStarted() override;
};

}  // namespace Fizzmoor::Common
