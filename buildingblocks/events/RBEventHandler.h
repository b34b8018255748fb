#pragma once

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/physics2d/ForceMode2D.h"
#include "engine/reactive/Event.h"
#include "engine/reactive/ReactiveProperty.h"
#include "gameruntime/eventbus/GameStateEvent.h"
#include "gameruntime/eventbus/RBEvent.h"
#include "gameruntime/eventbus/RBGameEventChannel.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Animator;
class GameObject;
}  // namespace engine

namespace Fizzmoor::Common {

class IWaterManualTrigger;

enum class ReactionType : int32_t {
    DestroyObject = 0,
    SpawnObject = 1,
    MoveObject = 2,
    UpdateAnimationState = 3,
    Custom = 4,
    UpdatePlayerScore = 5,
    CreateFixedJoint = 6,
    CreateWaveAtPosition = 7
};

enum class SpawnType : int32_t { AbsolutePosition = 0, RandomPosition = 1, RelativePosition = 2, CollisionPoint = 3 };

enum class MoveType : int32_t { AddForce = 0, Translate = 1 };

enum class AnimationTriggerType : int32_t { SetTrigger = 0, SetInt = 1, SetFloat = 2, SetBool = 3 };

// The receiving end of the scene event bus: reacts to every accepted event on its channel with
// one reaction (destroy, spawn, move, animate, scene-bound callback, score, fixed joint, water
// ripple), optionally after a delay, followed by a cooldown.
//
// Each delivered event starts one reaction routine. The gate (no cooldown left, active and
// enabled, bus open) is tested once, when the event arrives; a delayed reaction completes even if
// the bus closed meanwhile, and several may be pending at once because the cooldown starts only
// when a reaction completes. An event refused by the gate is dropped, not queued. Missing settings
// are logged and the reaction is skipped; nothing reaches the publisher.
//
// Main thread only. The subscription and every pending reaction end when the handler is destroyed.
class RBEventHandler : public engine::Component {
public:
    static constexpr const char* kGameStateWithEventsWarning =
        "Using game state event as trigger, but accepted events is not empty: ";
    static constexpr const char* kMoveTargetMissing = "Move target is not set";
    static constexpr const char* kAnimatorMissing = "Animator is not found.";
    static constexpr const char* kNoLabels = "No object labels found. Cannot update score.";
    static constexpr const char* kNoPlayerLabel = "No player object label found. Cannot update score.";
    static constexpr const char* kNoSessionController = "No session controller found in scene. Cannot update score.";
    static constexpr const char* kNoPointsController =
        "Could not find point score controller for player {0}. Cannot update score.";
    static constexpr const char* kNoPointLevel = "No point level label found. Cannot update score.";
    static constexpr const char* kNoWaterTrigger = "No reference set for waterManualTrigger";
    static constexpr const char* kNoWaterPosition = "No reference set for waterWavePosition";

    // The bus listened to. A handler without one logs an error naming its object and never reacts.
    std::shared_ptr<RBGameEventChannel> gameEventChannel;
    // React to the game-state event gameStateEventTrigger instead of acceptedEvents.
    bool triggerIsGameState = false;
    std::vector<std::string> acceptedEvents;
    GameStateEvent gameStateEventTrigger = GameStateEvent::OnGameDidStart;
    // Only events sent by the handler's own object count.
    bool shouldMatchSender = false;
    // Seconds of scaled time before reacting; negative values are refused (taken as 0).
    float reactionDelay = 0.0f;
    // Seconds after a reaction during which new events are ignored; negative values are refused.
    float cooldown = 0.0f;
    ReactionType reactionType = ReactionType::DestroyObject;

    // DestroyObject.
    bool destroySelf = true;
    engine::Ref<engine::GameObject> destroyTarget;

    // SpawnObject.
    engine::Prefab spawnTemplate;
    SpawnType spawnType = SpawnType::AbsolutePosition;
    glm::vec3 position{0.0f};
    glm::vec3 minPosition{0.0f};
    glm::vec3 maxPosition{0.0f};
    engine::Ref<engine::GameObject> referenceObject;
    bool useReferenceObjectRotation = false;
    glm::vec3 offset{0.0f};
    bool hasInitialForce = false;
    // x and y are used.
    glm::vec3 force{0.0f};
    engine::ForceMode2D forceMode = engine::ForceMode2D::Impulse;

    // MoveObject.
    engine::Ref<engine::GameObject> moveTarget;
    MoveType moveType = MoveType::AddForce;
    // Along the target's own axes.
    glm::vec3 translateDistance{0.0f};
    // An impulse; x and y are used.
    glm::vec3 moveForce{0.0f};
    bool applyCrazyMotionEnergy = false;

    // UpdateAnimationState.
    engine::Ref<engine::Animator> animator;
    std::string animationParamName;
    AnimationTriggerType animationTriggerType = AnimationTriggerType::SetTrigger;
    bool shouldToggle = false;
    bool boolValue = false;
    float floatValue = 0.0f;
    int intValue = 0;
    bool shouldIncrease = false;
    int currIntValue = 0;
    float currFloatValue = 0.0f;

    // UpdatePlayerScore.
    bool useCustomPointDelta = false;
    int customPointDelta = 0;
    bool useIncomingCollisionObjectLabels = false;

    // CreateFixedJoint: minimum total contact impulse (sum of the floored normal impulses).
    float thresholdToCreateJoint = 0.0f;

    // CreateWaveAtPosition.
    engine::Ref<IWaterManualTrigger> waterManualTrigger;
    // Where the ripple starts (this object's world position).
    engine::Ref<engine::GameObject> waterWavePosition;

    // Custom: scene-bound callbacks, given the event.
    engine::Event<const std::shared_ptr<RBEvent>&> customResponse;

    float remainingCooldown = 0.0f;
    // Reactions so far.
    engine::ReactiveProperty<int> handledCount{0};

    // The editor's check: true when no id of the list is a game-state event name.
    static bool ValidateAcceptedEvents(const std::vector<std::string>& list);

    // One reaction routine for a delivered event.
    engine::Task<> HandleGameEvent(std::shared_ptr<RBEvent> e);

    // The object that SpawnObject made last (gone or none when there is none).
    engine::Ref<engine::GameObject> lastSpawnedObject() const { return lastSpawned_; }

    void OnCreated() override;
    void OnStarted() override;
    void OnFrame() override;

private:
    // Runs the reaction; false when the table says stop (no count, no cooldown).
    bool React(const std::shared_ptr<RBEvent>& e);
    bool SpawnObject(const RBEvent& e);
    bool MoveObject(const RBEvent& e);
    bool UpdateAnimationState();
    void UpdatePlayerScore(const RBEvent& e);
    void CreateFixedJoint(const RBEvent& e);
    void CreateWaveAtPosition();
    std::string Where() const;

    engine::Ref<engine::GameObject> lastSpawned_;
    bool subscribed_ = false;
    bool unboundLogged_ = false;
};

}  // namespace Fizzmoor::Common
