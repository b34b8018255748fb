#pragma once

#include "engine/render/Renderer.h"
#include "engine/render/TextLayout.h"

#include <string>

namespace engine {

// Text in the world (in its object's x-y plane): `style.fontSize` pixels are set and drawn at
// `pixelsPerUnit` pixels per world unit. The alignment also places the text on its object: left,
// centred or right of it, and below, around or above it for top, middle and bottom.
class TextRenderer : public Renderer {
public:
    std::string text;
    TextStyle style;
    float pixelsPerUnit = 100.0f;

    // The last layout (redone when the text or style changed), in pixels.
    const TextLayoutResult& layout();

    void Draw(DrawBatch& batch, const Camera& camera) override;

private:
    TextLayoutResult layout_;
    std::string laidText_;
    TextStyle laidStyle_;
    bool laidOut_ = false;
};

}  // namespace engine
