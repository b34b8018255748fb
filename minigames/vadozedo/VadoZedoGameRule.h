#pragma once

#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "gameruntime/scores/LivesScore.h"

#include <glm/vec3.hpp>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace engine {
class AudioSource;
class GameObject;
}  // namespace engine

namespace Lumo {
struct PoseDetection;
}

namespace Fizzmoor::Common {
class BazaarPartyGameSessionController;
class HealthBarController;
class PartyGameCore;
}  // namespace Fizzmoor::Common

namespace Fizzmoor::VadoZedo {

class AttackerSpawnManager;
class NestBehaviour;
struct VadoZedoGameConfig;

// The rule of the dodging game: five lives a player, a nest on each player's nose from the first
// pose frame that holds them, one life per piece of junk that reaches a nest, the nest destroyed at
// zero, the one thumbnail at the last life. The throwers start at play and stop at Ending; the
// core's timer ends the game. Main thread.
class VadoZedoGameRule : public engine::Component {
public:
    engine::Ref<Fizzmoor::Common::BazaarPartyGameSessionController> sessionController;
    engine::Ref<Fizzmoor::Common::PartyGameCore> gameCore;
    std::vector<engine::Prefab> playerNestTemplates;  // by player; objects with a NestBehaviour
    engine::Ref<engine::GameObject> player1NoseNode;
    engine::Ref<engine::GameObject> player2NoseNode;
    std::vector<engine::Ref<Fizzmoor::Common::HealthBarController>> playerHealthBars;
    std::vector<engine::Ref<AttackerSpawnManager>> spawnManagers;
    std::shared_ptr<const VadoZedoGameConfig> config;
    std::array<engine::Ref<NestBehaviour>, 2> playerNests;
    engine::Ref<engine::AudioSource> audioSource;
    std::array<std::shared_ptr<Fizzmoor::Common::LivesScore>, 2> playerLives;
    bool hasTakenSalientThumbnail = false;

    void OnStarted() override;
    void OnDestroyed() override;
    void SetupSpawnAttackers();
    void HandlePoseDetected(const std::shared_ptr<Lumo::PoseDetection>& detection);
    void SpawnNestsForPlayer(int playerIndex, engine::GameObject* inputPoseNode);
    void ColliderHitForPlayer(int playerIndex, const glm::vec3& position);
    void EndGame();

private:
    void ObserveGameState(int state);
    int NumberOfPlayers() const;
    engine::EventHandle poseHandle_ = 0;
    engine::Ref<Fizzmoor::Common::PartyGameCore> poseSource_;
};

}  // namespace Fizzmoor::VadoZedo
