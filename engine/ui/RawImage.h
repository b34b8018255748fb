#pragma once

#include "engine/ui/Graphic.h"
#include "engine/ui/TextureRef.h"

namespace engine::ui {

// A texture (usually made at run time: camera frames, gradients, video) over the element's
// rectangle, showing the `uvRect` region of it. A missing texture draws the magenta placeholder.
class RawImage : public Graphic {
public:
    const TextureRef& texture() const { return texture_; }
    void SetTexture(TextureRef texture);
    const UiUvRect& uvRect() const { return uvRect_; }
    void SetUvRect(const UiUvRect& value) { uvRect_ = value; }

    void Populate(GraphicDrawContext& context) override;
    glm::vec2 preferredSize() const override;

private:
    TextureRef texture_;
    UiUvRect uvRect_;
    bool missingReported_ = false;
};

}  // namespace engine::ui
