#pragma once

#include "buildingblocks/spawning/PoseNodeAttacker.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "gameruntime/definitions/CustomLabel.h"
#include "minigames/shakeitoff/ShakeDetector.h"
#include "minigames/shakeitoff/ShakeItOffGameConfig.h"
#include "minigames/shakeitoff/StickyAttackerPoseNodeFollower.h"

#include <glm/vec3.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace engine {
class Animator;
class AudioClip;
class AudioSource;
class Collider3D;
class FixedJoint;
class Rigidbody;
}  // namespace engine

namespace Fizzmoor::ShakeItOff {

// One creature's description: the player it belongs to (its spawner's, later the player it sticks
// to), its body point, its template and where it may stick once loose (normal keys first).
struct AttackerConfig {
    using Key = Fizzmoor::Common::CustomLabel::Key;
    int playerIndex = 0;
    Key nodeLabel = Key::Nose;
    int attackerTemplateIndex = 0;
    std::vector<Key> allowedSecondaryTargets;
};

// A sticky creature: made on a body point, it sticks there by a fixed joint to an anchor trailing
// the point; shaken hard enough for long enough it flies off towards the other player and sticks
// to a free body point of theirs. Main thread.
class StickyAttacker : public Fizzmoor::Common::PoseNodeAttacker {
public:
    using Key = Fizzmoor::Common::CustomLabel::Key;
    enum class StickyAttackerState { MovingToInitialTarget = 0, AttachedToTarget = 1, DetachedFromInitialTarget = 2 };
    static constexpr const char* kShakingParameter = "isShaking";
    // A creature this far below the picture has fallen out of the world and is removed.
    static constexpr float kFallOutY = -3.0f;

    // (config, score change, where)
    std::function<void(const AttackerConfig&, int, glm::vec3)> jointCreatedListener;
    std::function<void(const AttackerConfig&, int, glm::vec3)> jointBrokenListener;
    // A creature removed while it still holds its first body point (it met an occupied point or
    // fell out of the world before sticking): the spawner takes the point back.
    std::function<void(const AttackerConfig&)> removedListener;
    std::shared_ptr<const ShakeItOffGameConfig> gameConfig;
    std::shared_ptr<engine::AudioClip> jointCreatedAudioClip;
    std::shared_ptr<engine::AudioClip> jointBrokenAudioClip;
    engine::Ref<engine::AudioSource> sfxAudioSource;
    engine::Ref<engine::Animator> eyesAnimator;
    // Shown while shaking (the eyes spinning).
    engine::Ref<engine::GameObject> shakingLook;
    std::optional<engine::Prefab> nodeFollowingBehaviour;  // the anchor template
    engine::Ref<StickyAttackerPoseNodeFollower> stickyAttackerPoseNodeFollower;
    int pointsForInitialRemoval = 10;
    int pointsForSecondaryRemoval = 5;
    int pointsForGettingHitFromDetached = -20;
    engine::Ref<engine::FixedJoint> fixedJoint;
    std::optional<AttackerConfig> config;
    std::optional<int> attachedPlayerIndex;
    engine::Ref<engine::GameObject> attachedPoseNode;
    ShakeDetector shakeDetector;
    bool isDetachedFromInitialTarget = false;
    bool stateIsShaking = false;
    float timeInitiallyStuck = 0.0f;

    StickyAttackerState State() const { return state_; }
    void SetState(StickyAttackerState next);
    void SetConfig(const AttackerConfig& next) { config = next; }
    void PoseDetected(const Lumo::PoseDetection& detection) override;
    bool IsOtherPlayerAndValidNode(engine::GameObject& node) const;
    std::optional<Key> GetSecondaryTargetNodeLabel(const Fizzmoor::Common::CustomLabel& labels) const;
    // The points of a shake-off after `secondsStuck`: the removal points less the whole seconds
    // (halves to even), never below 0.
    static int ShakeOffPoints(int removalPoints, double secondsStuck);

    void OnStarted() override;
    void OnFrame() override;
    void OnOverlapBegan3D(engine::Collider3D& other) override;

    engine::Rigidbody* body() const { return body_; }

private:
    void Attach(engine::GameObject& node, int owner, StickyAttackerState previous);
    void BreakFree(const glm::vec3& velocity);
    void SetShaking(bool shaking);
    void PlayOnce(const std::shared_ptr<engine::AudioClip>& clip);
    void Remove(const char* why);

    engine::Rigidbody* body_ = nullptr;
    StickyAttackerState state_ = StickyAttackerState::MovingToInitialTarget;
};

}  // namespace Fizzmoor::ShakeItOff
