#pragma once

#include "engine/render/Color.h"
#include "engine/render/Renderer.h"

namespace Fizzmoor::RezOzovida {

// Draws the particles of the ParticleSystem on its object as small squares that shrink and fade
// with their remaining lifetime: the chips of ice of a hit and of a break. Main thread.
class ParticleDots : public engine::Renderer {
public:
    // Multiplies each particle's start colour.
    engine::Color tint = engine::Color::White();

    void Draw(engine::DrawBatch& batch, const engine::Camera& camera) override;
};

}  // namespace Fizzmoor::RezOzovida
