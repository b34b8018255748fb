/*
 * Fills the particle system's trigger slots from a tag search at the start and appends to them as
 * spawns are announced, while the cleanup handler takes slots out again. All of this needs ps,
 * which the start looks up first; without it there is no subscription either.
 */
#include "buildingblocks/behaviours/ParticleSystemCollider2DAssigner.h"

#include "engine/base/Log.h"
#include "engine/physics2d/Collider2D.h"

#include <algorithm>

namespace Fizzmoor::Common {

bool ParticleSystemCollider2DAssigner::Listed(const std::string& tag) const {
    return std::find(colliderTags.begin(), colliderTags.end(), tag) != colliderTags.end();
}

void ParticleSystemCollider2DAssigner::OnStarted() {
    ps = engine::Ref<engine::ParticleSystem>(GetComponent<engine::ParticleSystem>());
    if (!ps) {
        engine::LogError(kMissingSystemError);
        return;
    }
    // Advances only for objects that have a collider, so the skipped ones leave no gap: of three
    // objects with the second lacking one, slots 0 and 1 are filled.
    int slot = 0;
    for (const std::string& tag : colliderTags) {
        for (engine::GameObject* object : engine::GameObject::FindGameObjectsWithTag(tag)) {
            auto* collider = object->GetComponent<engine::Collider2D>();
            if (!collider) {
                engine::LogError(std::string(kMissingColliderError) + object->name());
                continue;
            }
            ps->trigger.SetCollider(slot++, collider);
        }
    }
    if (objectSpawnChannel) {
        // The handler captures this, so the subscription is tied to the component's destroy token.
        objectSpawnChannel->didSpawnObject.Subscribe(
            [this](const engine::Ref<engine::GameObject>& obj) { AddNewColliderIfNeeded(obj); },
            destroyCancellationToken());
    }
}

void ParticleSystemCollider2DAssigner::AddNewColliderIfNeeded(const engine::Ref<engine::GameObject>& obj) {
    if (!ps || !obj || !Listed(obj->tag())) return;
    if (auto* collider = obj->GetComponent<engine::Collider2D>()) ps->trigger.AddCollider(collider);
}

void ParticleSystemCollider2DAssigner::CleanUpEmptyColliderSlotsIfNeeded(const RBEvent& event) {
    if (!ps) return;
    // Counting down keeps the indices still to be visited unaffected by a removal.
    for (int i = ps->trigger.colliderCount() - 1; i >= 0; --i) {
        engine::Collider2D* collider = ps->trigger.GetCollider(i);
        // The null test has to come first, because a destroyed collider has no object to ask for
        // its id.
        if (!collider || collider->gameObject().instanceId() == event.senderId) ps->trigger.RemoveCollider(i);
    }
}

}  // namespace Fizzmoor::Common
