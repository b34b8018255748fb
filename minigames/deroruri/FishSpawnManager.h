#pragma once

#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"

#include <memory>
#include <optional>
#include <vector>

namespace engine {
class Collider2D;
class GameObject;
}  // namespace engine

namespace Fizzmoor::DeroRuri {

struct DeroRuriGameConfig;

// One player's fish launcher: from StartSpawn on, a fish leaps from its position every
// spawnInterval seconds (the first at the next physics step). EndGame removes every fish it made.
// Main thread.
class FishSpawnManager : public engine::Component {
public:
    // The shortest interval: a configured 0 or less would launch a fish every step.
    static constexpr float kMinimumSpawnInterval = 0.25f;

    std::shared_ptr<const DeroRuriGameConfig> gameConfig;
    std::optional<engine::Prefab> fishTemplate;  // an object with a FishBehaviour
    int playerIndex = 0;
    engine::Ref<engine::Collider2D> opponentHeadCollider;
    std::vector<engine::Ref<engine::Collider2D>> handColliders;
    std::optional<double> nextSpawnDeadline;
    std::vector<engine::Ref<engine::GameObject>> fishesSpawned;

    void StartSpawn();
    void StopSpawn() { nextSpawnDeadline.reset(); }
    void EndGame();
    // The fish made, or nullptr without a template.
    engine::GameObject* SpawnFish();
    float ComputeNextSpawnInterval() const;

    void OnPhysicsStep() override;
};

}  // namespace Fizzmoor::DeroRuri
