#pragma once

#include "buildingblocks/spawning/PoseNodeAttacker.h"
#include "engine/async/Task.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "gameruntime/definitions/CustomLabel.h"
#include "minigames/vovivovivovize/RocketTargetPoseNodeFollower.h"

#include <glm/vec2.hpp>

#include <functional>
#include <optional>
#include <vector>

namespace engine {
class Animator;
class Collider2D;
class ParticleSystem;
class Rigidbody2D;
}  // namespace engine

namespace Fizzmoor::RocketWrangler {

// A homing rocket sent at one body point of a player: invisible in the cannon, then launched; it
// cannot hit anything for its first 3 s, then steers at its target every tick until it expires
// (and falls), hits its marker (a life lost) or a boundary. Tagged "Missile". Main thread.
class RocketAttacker : public Fizzmoor::Common::PoseNodeAttacker {
public:
    using Key = Fizzmoor::Common::CustomLabel::Key;

    enum class RocketAttackerState { Targeting = 0, Live = 1, Expired = 2, DestroyedByHitTarget = 3, DestroyedByHitBoundary = 4 };

    struct RocketAttackerConfig {
        int playerIndex = 0;
        Key targetNodeKey = Key::Nose;
        int attackerTemplateIndex = 0;
        engine::Ref<engine::GameObject> target;
        float velocity = 0.0f;  // impulse of a homing step
        float lifespan = 0.0f;  // seconds of live flight
        float velocityAttributionTick = 1.0f;  // seconds between homing steps
    };

    static constexpr double destroyAnimationTime = 0.75;
    static constexpr double stayOnBoundaryTime = 1.0;
    static constexpr double targetingTime = 3.0;
    static constexpr const char* kMissileTag = "Missile";
    static constexpr const char* kBoundaryTag = "Boundary";
    static constexpr const char* kExplodeTrigger = "explodeTrigger";
    // A rocket this far outside the picture (world units) has left the world and is removed.
    static constexpr float kWorldMargin = 6.0f;

    engine::Ref<engine::GameObject> bottomOfMissile;
    engine::Ref<engine::Animator> animator;
    std::optional<engine::Prefab> nodeFollowingBehaviour;  // the marker template
    engine::Ref<RocketTargetPoseNodeFollower> poseNodeFollower;
    engine::Ref<engine::GameObject> rocketSprite;
    engine::Ref<engine::ParticleSystem> trailsParticleSystem;
    // Played with the explosion trigger; the picture is hidden then.
    engine::Ref<engine::ParticleSystem> explosionEffect;
    float rotateSpeed = 180.0f;
    std::function<void(RocketAttacker&, const RocketAttackerConfig&)> rocketExpiredListener;
    std::function<void(RocketAttacker&, const RocketAttackerConfig&, glm::vec2)> rocketHitTargetListener;
    std::optional<RocketAttackerConfig> config;
    std::optional<double> lastVelocityAttributionTime;

    RocketAttackerState State() const { return state_; }
    // Runs the transition; without a config it is logged and the state stays.
    void SetState(RocketAttackerState next);
    void SetConfig(const RocketAttackerConfig& next);
    void EnableSpriteRenderer();
    void PoseDetected(const Lumo::PoseDetection&) override {}

    engine::Task<void> SetActivatedAsync(double timeDelay);
    engine::Task<void> SetExpiredAsync(double timeDelay);
    engine::Task<void> TriggerExplodeAnimation(double timeDelay);
    engine::Task<void> DestroySelf(double timeDelay);

    void OnStarted() override;
    void OnFrame() override;
    // A rocket removed (by the game's end or its scene) takes its marker with it.
    void OnDestroyed() override;
    void OnOverlapBegan2D(engine::Collider2D& other) override;
    void OnContactBegan2D(const engine::Collision2D& collision) override;

    engine::Rigidbody2D* body() const { return body_; }

private:
    void EnableColliders(bool enabled);
    void Explode();
    void StopTrail();
    void DestroyMarker();
    void HomingStep();
    void LeaveWorld();

    engine::Rigidbody2D* body_ = nullptr;
    std::vector<engine::Collider2D*> colliders_;
    RocketAttackerState state_ = RocketAttackerState::Targeting;
    bool expiryStarted_ = false;
};

}  // namespace Fizzmoor::RocketWrangler
