#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace engine {
class Animator;
class AudioSource;
class Collider2D;
class GameObject;
}  // namespace engine

namespace Fizzmoor::VadoZedo {

struct VadoZedoGameConfig;

// What a nest follows: a player's node, with an offset.
struct NestBehaviourConfig {
    int32_t playerIndex = 0;
    engine::Ref<engine::GameObject> inputNodeGO;
    glm::vec3 offsetFromNode{0.0f};
};

// A player's nest: it follows its node (x and z at once, y smoothed over 0.1 s), reports every
// piece of junk that reaches it once (the junk's collider is switched off), lets the other nest
// pass through, and shows hits, the opponent's hits and health on its animators. A destroyed nest
// ignores everything. Main thread.
class NestBehaviour : public engine::Component {
public:
    static constexpr float dampingTimeWindow = 0.1f;
    static constexpr const char* kAttackerTag = "NestAttacker";
    static constexpr const char* kHit = "hit";
    static constexpr const char* kOpponentHit = "opponentHit";
    static constexpr const char* kPercentageHealth = "percentageHealth";
    // A piece that has hit has no collider left, so no boundary can catch it as it falls out of
    // the picture: it is removed this long after its hit.
    static constexpr double kSpentAttackerSeconds = 2.0;

    // (player index, nest position).
    engine::Event<int, glm::vec3> onCollidedWithAttacker;
    engine::Ref<engine::Collider2D> mCollider;
    engine::Ref<engine::GameObject> sprite;
    std::vector<engine::Ref<engine::Animator>> animators;
    std::shared_ptr<const VadoZedoGameConfig> gameConfig;
    float yVelocity = 0.0f;
    std::optional<NestBehaviourConfig> config;
    bool isDestroyed = false;

    void SetConfig(const NestBehaviourConfig& newConfig);
    void SignalHit(engine::AudioSource* audioSource);
    void SignalDestroyed(engine::AudioSource* audioSource);
    void SignalOpponentHit();
    void UpdatePercentageHealth(float health);
    void OnFrame() override;
    void OnContactBegan2D(const engine::Collision2D& collision) override;
};

}  // namespace Fizzmoor::VadoZedo
