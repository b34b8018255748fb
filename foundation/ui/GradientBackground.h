#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Texture.h"
#include "engine/ui/RawImage.h"

#include <glm/glm.hpp>

#include <memory>

// A vertical two-colour gradient: a 1 × 2 texture (clamped, bilinear) stretched over its raw
// image, `startColor` at the bottom and `endColor` at the top.
class GradientBackground : public engine::Component {
public:
    engine::Ref<engine::ui::RawImage> img;
    glm::vec4 startColor{1.0f};
    glm::vec4 endColor{1.0f};
    std::shared_ptr<engine::Texture> backgroundTexture;

    // color1 at the bottom, color2 at the top, as 8-bit colours.
    void SetColor(const glm::vec4& color1, const glm::vec4& color2);

    void OnActivated() override;
};
