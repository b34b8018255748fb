#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <glm/glm.hpp>

#include <string>

// A ring gauge with a label: at start it takes the first text among its children and the last
// child image of the filled type.
class RadialGauge : public engine::Component {
public:
    engine::Ref<engine::ui::Text> text;
    engine::Ref<engine::ui::Image> ring;

    std::string label() const;
    void SetLabel(const std::string& value);
    // 0..1.
    float ringValue() const;
    void SetRingValue(float value);
    glm::vec4 ringColor() const;
    void SetRingColor(const glm::vec4& value);

    void OnStarted() override;
};
