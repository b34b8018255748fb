#pragma once

#include "engine/core/Ref.h"

#include <cstdint>
#include <vector>

namespace engine {

class Collider2D;
class ParticleSystem;
struct Particle;

enum class ParticleSystemTriggerEventType { Enter, Exit, Inside };

// Trigger colliders a system's particles are tested against each frame (a particle is a circle
// of half its start size times `radiusScale`). Slots hold weak references: a destroyed collider
// simply stops counting.
struct ParticleTriggerModule {
    bool enabled = false;
    float radiusScale = 1.0f;

    // `index` equal to the count appends; larger ones are ignored.
    void SetCollider(int index, Collider2D* collider);
    void AddCollider(Collider2D* collider);
    void RemoveCollider(int index);
    void RemoveCollider(Collider2D* collider);
    // nullptr for a free or destroyed slot.
    Collider2D* GetCollider(int index) const;
    int colliderCount() const { return static_cast<int>(colliders.size()); }

    std::vector<Ref<Collider2D>> colliders;
};

// Particles bounce off (or lose lifetime on) the solid 2D colliders of the selected layers.
struct ParticleCollisionModule {
    bool enabled = false;
    // Layer mask of the colliders' objects.
    uint32_t collidesWith = ~0u;
    // 0: the particle stops against the surface; 1: it bounces back at full speed.
    float bounce = 0.0f;
    // Fraction of its start lifetime a particle loses per collision (1 ends it).
    float lifetimeLoss = 0.0f;
    float radiusScale = 1.0f;
};

// Which colliders each particle of a GetTriggerParticles list entered, left or is inside.
struct ParticleTriggerColliderData {
    std::vector<std::vector<Collider2D*>> colliders;
    int GetColliderCount(int particleIndex) const {
        return particleIndex >= 0 && particleIndex < static_cast<int>(colliders.size())
                   ? static_cast<int>(colliders[particleIndex].size())
                   : 0;
    }
    Collider2D* GetCollider(int particleIndex, int colliderIndex) const {
        if (colliderIndex < 0 || colliderIndex >= GetColliderCount(particleIndex)) return nullptr;
        return colliders[particleIndex][colliderIndex];
    }
};

// Mixed into a component of a collider's object to hear of every particle that hits the collider
// (one call per particle and collision), on the main thread after the system's frame step.
class ParticleCollisionReceiver {
public:
    virtual ~ParticleCollisionReceiver() = default;
    virtual void OnParticleCollision(ParticleSystem& system, const Particle& particle) = 0;
};

}  // namespace engine
