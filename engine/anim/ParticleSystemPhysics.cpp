/*
 * Edits the trigger module's list of collider slots by index or by pointer, ignoring indices out
 * of range.
 */
#include "engine/anim/ParticleSystemPhysics.h"

#include "engine/physics2d/Collider2D.h"

#include <algorithm>

namespace engine {

void ParticleTriggerModule::SetCollider(int index, Collider2D* collider) {
    if (index < 0 || index > colliderCount()) return;
    if (index == colliderCount()) colliders.emplace_back(collider);
    else colliders[static_cast<size_t>(index)] = Ref<Collider2D>(collider);
}

void ParticleTriggerModule::AddCollider(Collider2D* collider) { colliders.emplace_back(collider); }

// Later slots move down by one: after removing index 1, the former slot 2 is slot 1.
void ParticleTriggerModule::RemoveCollider(int index) {
    if (index >= 0 && index < colliderCount()) colliders.erase(colliders.begin() + index);
}

void ParticleTriggerModule::RemoveCollider(Collider2D* collider) {
    // Duplicates of the collider all go; nullptr removes the slots that hold no collider.
    std::erase_if(colliders, [collider](const Ref<Collider2D>& slot) { return slot.get() == collider; });
}

Collider2D* ParticleTriggerModule::GetCollider(int index) const {
    if (index < 0 || index >= colliderCount()) return nullptr;
    return colliders[static_cast<size_t>(index)].get();
}

}  // namespace engine
