#pragma once

#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace engine {
class FeedbackPlayer;
class GameObject;
}  // namespace engine

namespace Fizzmoor::VadoZedo {

class RaccoonBehaviour;
struct VadoZedoGameConfig;

// One player's thrower: from StartSpawn on it shows a raccoon at the player's screen edge every
// spawn-curve delay; when the raccoon's throw animation completes, a random piece of junk is
// launched from the thrower's x at the raccoon's height towards the apex point, with a random
// speed and a spin. EndGame removes every piece thrown. Main thread.
class AttackerSpawnManager : public engine::Component {
public:
    static constexpr float kRaccoonX = 9.963f;
    static constexpr float kImpulseFactor = 5.4f;
    static constexpr const char* kNoPrefabs = "No prefabs set...cannot spawn attackers";
    // The shortest delay between two raccoons: a curve without keys would otherwise show one
    // every frame.
    static constexpr double kMinimumSpawnDelay = 0.25;

    engine::Ref<engine::GameObject> trajectoryApexTransform;
    std::shared_ptr<const VadoZedoGameConfig> gameConfig;
    std::optional<engine::Prefab> raccoonBehaviour;  // an object with a RaccoonBehaviour
    engine::Ref<engine::FeedbackPlayer> soundFeedback;
    int32_t playerIndex = 0;
    std::optional<double> nextSpawnDeadline;
    std::vector<engine::Ref<engine::GameObject>> spawnedObjects;
    float gameTimeElapsed = -1.0f;
    engine::Ref<RaccoonBehaviour> indicatorSpawned;

    void StartSpawn();
    void EndGame();
    void RaccoonAnimationDidComplete();
    // The piece thrown, or nullptr when there is no template.
    engine::GameObject* SpawnNextObject(const glm::vec3& indicatorPosition);
    double ComputeNextSpawnDeadline() const;

    void OnPhysicsStep() override;
    void OnFrame() override;

private:
    engine::EventHandle indicatorHandle_ = 0;
};

}  // namespace Fizzmoor::VadoZedo
