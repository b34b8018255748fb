/*
 * Turns each live particle of the object's system into one untextured quad per draw, sized and
 * faded by the share of its lifetime that remains.
 */
#include "minigames/common/ParticleDots.h"

#include "engine/anim/ParticleSystem.h"
#include "engine/core/GameObject.h"
#include "engine/render/DrawBatch.h"

#include <algorithm>

namespace Fizzmoor::Common {

void ParticleDots::Draw(engine::DrawBatch& batch, const engine::Camera&) {
    const engine::ParticleSystem* system = GetComponent<engine::ParticleSystem>();
    if (!system) return;
    for (const engine::Particle& particle : system->particles()) {
        // A start lifetime of zero gives life 0 without dividing, and the particle is skipped.
        const float life = particle.startLifetime > 0.0f
                               ? std::clamp(particle.remainingLifetime / particle.startLifetime, 0.0f, 1.0f)
                               : 0.0f;
        if (life <= 0.0f) continue;
        const glm::vec3 centre = system->WorldPosition(particle);
        // Size falls only to 40 percent while alpha falls to zero: at life 0.5, a start size of
        // 0.2 gives half 0.07, a square 0.14 wide.
        const float half = 0.5f * particle.startSize * (0.4f + 0.6f * life);
        const engine::Color color(particle.startColor.r * tint.r, particle.startColor.g * tint.g,
                                  particle.startColor.b * tint.b, particle.startColor.a * tint.a * life);
        const glm::vec3 corners[4] = {centre + glm::vec3(-half, -half, 0), centre + glm::vec3(half, -half, 0),
                                      centre + glm::vec3(half, half, 0), centre + glm::vec3(-half, half, 0)};
        batch.AddQuad(corners, {0, 0, 1, 1}, color, nullptr);
    }
}

}  // namespace Fizzmoor::Common
