/*
 * Launches one player's fish on a timer and removes them all when the game ends. StartSpawn sets a
 * deadline, the physics step that reaches it calls SpawnFish and sets the next, and an empty
 * deadline means nothing launches. Each fish made is kept as a Ref in fishesSpawned, which EndGame
 * walks.
 */
#include "minigames/deroruri/FishSpawnManager.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/time/Time.h"
#include "minigames/deroruri/DeroRuriGameConfig.h"
#include "minigames/deroruri/FishBehaviour.h"

#include <algorithm>

namespace Fizzmoor::DeroRuri {

void FishSpawnManager::StartSpawn() { nextSpawnDeadline = engine::Time::time(); }

void FishSpawnManager::EndGame() {
    nextSpawnDeadline.reset();
    for (const engine::Ref<engine::GameObject>& fish : fishesSpawned) {
        // A Ref to a fish that is gone tests false; one already being destroyed is left alone.
        if (fish && !fish->IsDestroying()) engine::Destroy(fish.get());
    }
    fishesSpawned.clear();
}

float FishSpawnManager::ComputeNextSpawnInterval() const {
    const float interval = gameConfig ? gameConfig->spawnInterval : DeroRuriGameConfig{}.spawnInterval;
    // A configured 0.1 s becomes 0.25 s.
    return std::max(interval, kMinimumSpawnInterval);
}

void FishSpawnManager::OnPhysicsStep() {
    if (!nextSpawnDeadline || engine::Time::time() < *nextSpawnDeadline) return;
    SpawnFish();
    // Counted from now, not from the old deadline, so a late step does not cause a burst of
    // launches. It moves on without a template too, which limits the error to one per interval.
    nextSpawnDeadline = engine::Time::time() + ComputeNextSpawnInterval();
}

engine::GameObject* FishSpawnManager::SpawnFish() {
    if (!fishTemplate) {
        engine::LogError("FishSpawnManager: no fish template");
        return nullptr;
    }
    // Fish already removed are dropped from the list, so it does not grow over the game.
    std::erase_if(fishesSpawned, [](const engine::Ref<engine::GameObject>& fish) { return !fish; });
    engine::GameObject& object = engine::Instantiate(*fishTemplate, *gameObject().scene(), transform().position());
    fishesSpawned.emplace_back(&object);
    if (FishBehaviour* fish = object.GetComponent<FishBehaviour>()) {
        fish->SetConfig(FishConfig{opponentHeadCollider, handColliders, playerIndex});
    } else {
        engine::LogError("FishSpawnManager: the fish template has no FishBehaviour");
    }
    return &object;
}

}  // namespace Fizzmoor::DeroRuri
