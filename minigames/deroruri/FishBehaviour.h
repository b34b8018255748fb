#pragma once

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "minigames/common/IDestructibleObject.h"
#include "minigames/deroruri/FishConfig.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <optional>
#include <vector>

namespace engine {
class Animator;
class Collider2D;
class FeedbackPlayer;
class Rigidbody2D;
struct ContactPoint2D;
}  // namespace engine

namespace Fizzmoor::DeroRuri {

struct DeroRuriGameConfig;

// A leaping fish (tagged "NestAttacker"): launched straight up with its collider off, it feels its
// own gravity; from y >= 3.24 on it feels a quarter of it, can be touched and ignores the heads.
// A hand that hits it hard enough turns it into an attacker of the other player, whose head then
// collides with it again. At a destructive boundary it sinks fast after 3 s and goes after 5 s.
// Main thread.
class FishBehaviour : public engine::Component, public Fizzmoor::Common::IDestructibleObject {
public:
    static constexpr float kSlowYThreshold = 3.24f;
    static constexpr float kSunkGravityScale = 16.2f;
    static constexpr double kGravityDelay = 3.0;
    static constexpr double kDestroyDelay = 5.0;
    static constexpr const char* kHeadTag = "Head";
    static constexpr const char* kAttacking = "isAttacking";

    engine::Ref<engine::Rigidbody2D> body;
    engine::Ref<engine::Collider2D> fishCollider;
    std::shared_ptr<const DeroRuriGameConfig> gameConfig;
    engine::Ref<engine::FeedbackPlayer> feedbacks;
    engine::Ref<engine::Animator> animationController;
    bool enabledCollider = false;
    float fishTimeSlowYThreshold = kSlowYThreshold;
    std::optional<FishConfig> behaviourConfig;
    bool firstSetTimeScale = true;
    float timeScale = 1.0f;
    std::optional<int> canAttackPlayerAtIndex;

    float TimeScale() const { return timeScale; }
    // Undoes the previous scale (except on the first write), then applies |v| to mass and speeds.
    void SetTimeScale(float v);
    void SetConfig(const FishConfig& config);
    bool CanAttackPlayerAtIndex(int index) const { return canAttackPlayerAtIndex && *canAttackPlayerAtIndex == index; }
    void OnCollideWithDestructiveBoundary(engine::Collider2D& boundary) override;

    void OnCreated() override;
    void OnStarted() override;
    void OnPhysicsStep() override;
    void OnContactBegan2D(const engine::Collision2D& collision) override;

    // The angle the fish turns toward for a flight direction (x, y), degrees.
    static float TargetAngle(glm::vec2 velocity);
    // Sum of the contact points' normal impulses.
    static float TotalImpulse(const std::vector<engine::ContactPoint2D>& contacts);
    // Mean of the contact points (z 0).
    static glm::vec3 ContactCentre(const std::vector<engine::ContactPoint2D>& contacts);
    engine::Task<void> AddGravity(double timeDelay);
    engine::Task<void> DestroySelf(double timeDelay);

private:
    const DeroRuriGameConfig& Config() const;
    bool sinking_ = false;
};

}  // namespace Fizzmoor::DeroRuri
