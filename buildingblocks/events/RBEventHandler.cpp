/*
 * Turns events heard on a bus channel into one configured reaction. OnCreated settles the settings
 * first, replacing the accepted ids for a game-state trigger and raising negative times to 0, so
 * the later steps can rely on them. OnStarted subscribes once; an event then runs either directly
 * in the subscription callback or, when a delay is set, through HandleGameEvent, and both paths
 * end in React. The bool from React decides the bookkeeping: true raises handledCount and sets
 * remainingCooldown, which OnFrame runs down, while false leaves both alone.
 */
#include "buildingblocks/events/RBEventHandler.h"

#include "bodytracking/motion/CrazyMotionDetector.h"
#include "buildingblocks/events/IWaterManualTrigger.h"
#include "engine/anim/Animator.h"
#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/physics2d/FixedJoint2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/time/Time.h"
#include "gameruntime/sessions/BazaarPartyGameSessionController.h"
#include "gameruntime/sessions/PointsScoreController.h"
#include "gameruntime/ui/ObjectLabelKeyExtensions.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace Fizzmoor::Common {
namespace {

bool RBEventHandlerContains(const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool Has(const std::vector<ObjectLabel::Key>& labels, ObjectLabel::Key key) {
    return std::find(labels.begin(), labels.end(), key) != labels.end();
}

// Floors each contact before adding, so two contacts of 1.9 give 2 and not 3; contacts below 1 add
// nothing.
float FlooredImpulseSum(const engine::Collision2D& contact) {
    float total = 0.0f;
    for (const engine::ContactPoint2D& point : contact.contacts) total += std::floor(point.normalImpulse);
    return total;
}

}  // namespace

// Compares each id as exact text with the names of the three states listed here; an empty list
// passes.
bool RBEventHandler::ValidateAcceptedEvents(const std::vector<std::string>& list) {
    for (const std::string& id : list) {
        for (GameStateEvent event :
             {GameStateEvent::OnGameDidStart, GameStateEvent::OnGameCountingDown, GameStateEvent::OnGameEnding}) {
            if (id == ToString(event)) return false;
        }
    }
    return true;
}

std::string RBEventHandler::Where() const { return gameObject().GetSceneObjectPath(); }

void RBEventHandler::OnCreated() {
    // The warning has to come before the assignment below, which overwrites the configured ids it
    // lists.
    if (triggerIsGameState && !acceptedEvents.empty()) {
        std::string joined;
        for (size_t i = 0; i < acceptedEvents.size(); ++i) {
            if (i > 0) joined += ", ";
            joined += acceptedEvents[i];
        }
        engine::LogWarning(kGameStateWithEventsWarning + joined);
    }
    // From here on a game-state trigger is an ordinary one-id list, so the event path needs no
    // separate branch for it.
    if (triggerIsGameState) acceptedEvents = {ToString(gameStateEventTrigger)};
    if (reactionDelay < 0.0f) {
        engine::LogError(fmt::format("RBEventHandler: negative reaction delay {} on {} refused; it reacts at once.",
                                     reactionDelay, Where()));
        // Zero also selects the synchronous path in the subscription callback.
        reactionDelay = 0.0f;
    }
    if (cooldown < 0.0f) {
        engine::LogError(
            fmt::format("RBEventHandler: negative cooldown {} on {} refused; no cooldown is used.", cooldown, Where()));
        cooldown = 0.0f;
    }
    // Logged early so the gap shows at startup; SpawnObject tests the template again when an event
    // arrives.
    if (reactionType == ReactionType::SpawnObject && !spawnTemplate.build) {
        engine::LogError(fmt::format("RBEventHandler: the spawn template on {} is missing; it spawns nothing.", Where()));
    }
}

void RBEventHandler::OnStarted() {
    // A second subscription would make one event react twice. The flag is set before the channel
    // test, so a handler that starts without a channel stays unsubscribed even if one is assigned
    // later.
    if (subscribed_) return;
    subscribed_ = true;
    if (!gameEventChannel) {
        engine::LogError(fmt::format("RBEventHandler: no event channel on {}; it never reacts.", Where()));
        return;
    }
    gameEventChannel->gameEventChannel.Subscribe(
        [this](const std::shared_ptr<RBEvent>& e) {
            // Without a delay the routine would finish inside this call anyway; the synchronous
            // path spares a routine per handler and event.
            if (reactionDelay > 0.0f) {
                HandleGameEvent(e).Forget("RBEventHandler");
                return;
            }
            // The same gate and filters as in HandleGameEvent, so a change to one path belongs in
            // the other too. The null test must stay first because later tests read the event.
            if (!e || remainingCooldown > 0.0f || !isActiveAndEnabled() || !gameEventChannel->isReady) return;
            if (shouldMatchSender && e->senderId != gameObject().instanceId()) return;
            if (!RBEventHandlerContains(acceptedEvents, e->eventId)) return;
            if (!React(e)) return;
            handledCount = handledCount.Value() + 1;
            remainingCooldown = cooldown;
        },
        destroyCancellationToken());
}

void RBEventHandler::OnFrame() {
    // May end slightly below 0, which is why the gate tests for greater than 0. A cooldown of 0.05
    // with frames of 0.02 runs 0.03, 0.01, -0.01 and opens after the third frame.
    if (remainingCooldown > 0.0f) remainingCooldown -= engine::Time::deltaTime();
}

// Takes the shared pointer by value so that the record stays alive while the routine waits.
engine::Task<> RBEventHandler::HandleGameEvent(std::shared_ptr<RBEvent> e) {
    if (!e || remainingCooldown > 0.0f || !isActiveAndEnabled()) co_return;
    if (!gameEventChannel || !gameEventChannel->isReady) co_return;
    // The token ends the wait when the handler is destroyed, so the lines below do not touch
    // members of a dead object. Sender and id are read after the wait, not before it.
    if (reactionDelay > 0.0f) co_await engine::Delay(reactionDelay, destroyCancellationToken());
    if (shouldMatchSender && e->senderId != gameObject().instanceId()) co_return;
    if (!RBEventHandlerContains(acceptedEvents, e->eventId)) co_return;
    if (!React(e)) co_return;
    handledCount = handledCount.Value() + 1;
    remainingCooldown = cooldown;
}

// Spawning, moving and animating pass on their own result, so a missing setting there starts no
// cooldown. The other reactions return true even when their helper logged a problem and did
// nothing, so those attempts are counted and do start it.
bool RBEventHandler::React(const std::shared_ptr<RBEvent>& e) {
    switch (reactionType) {
        case ReactionType::DestroyObject:
            // destroySelf wins over destroyTarget and is true by default, so a target takes effect
            // only once the flag is cleared.
            if (destroySelf) {
                engine::Destroy(&gameObject());
            } else if (destroyTarget) {
                engine::Destroy(destroyTarget.get());
            } else {
                engine::LogWarning(fmt::format("RBEventHandler: no destroy target on {}.", Where()));
            }
            return true;
        case ReactionType::SpawnObject:
            return SpawnObject(*e);
        case ReactionType::MoveObject:
            return MoveObject(*e);
        case ReactionType::UpdateAnimationState:
            return UpdateAnimationState();
        case ReactionType::Custom:
            // The flag limits this error to one per handler; the event still counts as handled.
            if (!customResponse.HasHandlers() && !unboundLogged_) {
                unboundLogged_ = true;
                engine::LogError(fmt::format("RBEventHandler: the custom reaction on {} has no response bound; event "
                                             "\"{}\" reached nothing.",
                                             Where(), e->eventId));
            }
            customResponse.Invoke(e);
            return true;
        case ReactionType::UpdatePlayerScore:
            UpdatePlayerScore(*e);
            return true;
        case ReactionType::CreateFixedJoint:
            CreateFixedJoint(*e);
            return true;
        case ReactionType::CreateWaveAtPosition:
            CreateWaveAtPosition();
            return true;
    }
    // Reached only when reactionType holds a number outside the enum.
    return false;
}

bool RBEventHandler::SpawnObject(const RBEvent& e) {
    if (!spawnTemplate.build) {
        engine::LogError(fmt::format("RBEventHandler: the spawn template on {} is missing; nothing spawned.", Where()));
        return false;
    }
    glm::vec3 at{0.0f};
    // Stays empty except for a relative spawn that takes over the reference object's rotation.
    std::optional<glm::quat> rotation;
    switch (spawnType) {
        case SpawnType::AbsolutePosition:
            at = position;
            break;
        case SpawnType::RandomPosition:
            // Each axis is drawn on its own, which gives a point in the box between the two
            // corners.
            at.x = engine::Random::Range(minPosition.x, maxPosition.x);
            at.y = engine::Random::Range(minPosition.y, maxPosition.y);
            at.z = engine::Random::Range(minPosition.z, maxPosition.z);
            break;
        case SpawnType::RelativePosition:
            if (!referenceObject) {
                engine::LogError(fmt::format("RBEventHandler: no reference object on {}; nothing spawned.", Where()));
                return false;
            }
            // The offset is added along the world axes, even when the rotation is taken over: a
            // reference at (2, 3, 0) with offset (1, 0, 0) gives (3, 3, 0) however it is turned.
            at = referenceObject->transform().position() + offset;
            if (useReferenceObjectRotation) rotation = referenceObject->transform().rotation();
            break;
        case SpawnType::CollisionPoint:
            // An event without contact points is skipped without a log, and the false result keeps
            // the cooldown from starting.
            if (!e.collisionMetadata || e.collisionMetadata->contacts.empty()) return false;
            // Uses the first contact alone and places the object at z = 0, since contact points
            // are 2D.
            at = glm::vec3(e.collisionMetadata->contacts.front().point, 0.0f);
            break;
    }
    engine::GameObject& spawned = engine::Instantiate(spawnTemplate, *gameObject().scene(), at, rotation);
    lastSpawned_ = &spawned;
    if (hasInitialForce) {
        auto* body = spawned.GetComponent<engine::Rigidbody2D>();
        // A template without a body gets one here, so the force has something to act on.
        if (!body) body = &spawned.AddComponent<engine::Rigidbody2D>();
        body->AddForce({force.x, force.y}, forceMode);
    }
    return true;
}

bool RBEventHandler::MoveObject(const RBEvent& e) {
    if (!moveTarget) {
        engine::LogError(fmt::format("{} ({})", kMoveTargetMissing, Where()));
        return false;
    }
    engine::Transform& target = moveTarget->transform();
    if (moveType == MoveType::Translate) {
        // Rotating the distance turns it from the target's axes into world axes: with a quarter
        // turn about z, (2, 0, 0) moves the target by (0, 2, 0). This sets the position directly
        // and applies no force.
        target.SetPosition(target.position() + target.rotation() * translateDistance);
        return true;
    }
    auto* body = moveTarget->GetComponent<engine::Rigidbody2D>();
    if (!body) body = &moveTarget->AddComponent<engine::Rigidbody2D>();
    // Stays at 1, the full moveForce, unless the event is a crazy-motion one, scaling is switched
    // on and a detection is attached.
    float factor = 1.0f;
    if (e.type == TriggerType::CrazyMotion && applyCrazyMotionEnergy && e.mostRecentCrazyMotionDetection) {
        const float energy = e.mostRecentCrazyMotionDetection->item.avgEnergy;
        if (energy < 0.0f) return false;
        // Energy scales the push up to a cap of one half: 0.3 gives 0.3 of moveForce, while 8
        // gives 0.5. An energy of 0 adds no impulse but still counts as a reaction.
        factor = std::min(0.5f, energy);
    }
    body->AddForce({factor * moveForce.x, factor * moveForce.y}, engine::ForceMode2D::Impulse);
    return true;
}

bool RBEventHandler::UpdateAnimationState() {
    if (!animator) {
        engine::LogError(fmt::format("{} ({})", kAnimatorMissing, Where()));
        return false;
    }
    switch (animationTriggerType) {
        case AnimationTriggerType::SetTrigger:
            animator->SetTrigger(animationParamName);
            break;
        case AnimationTriggerType::SetInt:
            if (shouldIncrease) {
                // The running total lives in this handler and is not read back from the animator:
                // from 0 with intValue 2, successive events set 2, 4, 6. The float case works the
                // same way.
                currIntValue += intValue;
                animator->SetInteger(animationParamName, currIntValue);
            } else {
                animator->SetInteger(animationParamName, intValue);
            }
            break;
        case AnimationTriggerType::SetFloat:
            if (shouldIncrease) {
                currFloatValue += floatValue;
                animator->SetFloat(animationParamName, currFloatValue);
            } else {
                animator->SetFloat(animationParamName, floatValue);
            }
            break;
        case AnimationTriggerType::SetBool:
            // Toggling reads the current value from the animator, so it flips whatever was set
            // last, even by other code.
            animator->SetBool(animationParamName, shouldToggle ? !animator->GetBool(animationParamName) : boolValue);
            break;
    }
    return true;
}

void RBEventHandler::UpdatePlayerScore(const RBEvent& e) {
    const std::vector<ObjectLabel::Key>& labels =
        useIncomingCollisionObjectLabels ? e.incomingColliderObjectLabels : e.emitterObjectLabels;
    if (labels.empty()) {
        engine::LogWarning(kNoLabels);
        return;
    }
    // When both player labels are present, player one gets the score.
    const bool playerOne = Has(labels, ObjectLabel::Key::PlayerOne);
    if (!playerOne && !Has(labels, ObjectLabel::Key::PlayerTwo)) {
        engine::LogWarning(kNoPlayerLabel);
        return;
    }
    auto* session = engine::FindObjectOfType<BazaarPartyGameSessionController>();
    if (!session) {
        engine::LogWarning(kNoSessionController);
        return;
    }
    const int player = playerOne ? 1 : 2;
    // The session counts sides from 0, while the log message below counts players from 1. A
    // missing side falls through to the same warning as a missing points controller.
    BazaarPartyScoreController* side = session->GetScoreController(player - 1);
    PointsScoreController* points = side ? side->gameObject().GetComponentInChildren<PointsScoreController>() : nullptr;
    if (!points) {
        engine::LogWarning(fmt::format(fmt::runtime(kNoPointsController), player));
        return;
    }
    // A custom delta needs a player label but no point-level label, so it is handled before the
    // search below.
    if (useCustomPointDelta) {
        points->UpdatePointsByDelta(customPointDelta);
        return;
    }
    // The first label that converts decides the score; later ones in the list are ignored.
    for (ObjectLabel::Key key : labels) {
        if (ObjectLabelKeyExtensions::IsLabelConvertibleToPointLevel(key)) {
            points->UpdatePointsByIndex(ObjectLabelKeyExtensions::ConvertToPointLevel(key));
            return;
        }
    }
    engine::LogWarning(kNoPointLevel);
}

void RBEventHandler::CreateFixedJoint(const RBEvent& e) {
    if (!e.collisionMetadata || e.collisionMetadata->contacts.empty()) {
        engine::LogWarning("No collision metadata provided for RBEvent " + e.eventId + ". Not a collision event?");
        return;
    }
    // Too weak a hit is normal and is not logged. A sum equal to the threshold passes: with
    // threshold 2, two contacts of 1.9 still make a joint.
    if (FlooredImpulseSum(*e.collisionMetadata) < thresholdToCreateJoint) return;
    // The bodies are reached through the record's weak handles: after a delay either may be gone.
    engine::Rigidbody2D* own = e.collisionOwnBody.get();
    engine::Rigidbody2D* other = e.collisionOtherBody.get();
    engine::GameObject* otherObject = e.collisionOtherObject.get();
    // The other body is not required here, so a null one is passed on as the connected body; the
    // other object is required because its transform gives the second anchor.
    if (!own || !otherObject) {
        engine::LogWarning(fmt::format("RBEventHandler: the bodies of event {} are gone; no joint made on {}.",
                                       e.eventId, Where()));
        return;
    }
    const glm::vec2 point = e.collisionMetadata->contacts.front().point;
    auto& joint = own->gameObject().AddComponent<engine::FixedJoint2D>();
    joint.SetConnectedBody(other);
    // Switched off before the anchors are set, so that the connected anchor given below is the one
    // used.
    joint.SetAutoConfigureConnectedAnchor(false);
    // One world contact point is written into both local spaces, so the two anchors describe the
    // same spot at the time the joint is made.
    joint.SetAnchor(glm::vec2(transform().InverseTransformPoint(glm::vec3(point, 0.0f))));
    joint.SetConnectedAnchor(glm::vec2(otherObject->transform().InverseTransformPoint(glm::vec3(point, 0.0f))));
}

void RBEventHandler::CreateWaveAtPosition() {
    if (!waterManualTrigger) {
        engine::LogError(fmt::format("{} ({})", kNoWaterTrigger, Where()));
        return;
    }
    if (!waterWavePosition) {
        engine::LogError(fmt::format("{} ({})", kNoWaterPosition, Where()));
        return;
    }
    // Only x and y matter to the 2D surface. The position is read at reaction time, so a marker
    // that moves shifts the ripple with it.
    const glm::vec3 at = waterWavePosition->transform().position();
    waterManualTrigger->GenerateRipple({at.x, at.y});
}

}  // namespace Fizzmoor::Common
