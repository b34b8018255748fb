#pragma once

#include "engine/render/Color.h"
#include "engine/render/Renderer.h"

namespace Fizzmoor::Common {

// Draws the particles of the ParticleSystem on its object as small squares that shrink and fade
// with their remaining lifetime: chips, sparks and dust of hits and breaks. Main thread.
class ParticleDots : public engine::Renderer {
public:
    // Multiplies each particle's start colour.
    engine::Color tint = engine::Color::White();

    void Draw(engine::DrawBatch& batch, const engine::Camera& camera) override;
};

}  // namespace Fizzmoor::Common
