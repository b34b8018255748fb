/*
 * Publishes a shared event record on a channel when its configured cause occurs. OnStarted chooses
 * the wiring from the record's type: pose movement, crazy motion, combiner and counter subscribe
 * to a source, while collisions come in through the physics callbacks. These routes and the public
 * publish methods meet in PublishEventInternal, which applies the gate, fills the record and
 * starts the cooldown. The same record is reused from one publish to the next, so a field that is
 * not rewritten keeps its earlier value.
 */
#include "buildingblocks/events/RBEventTrigger.h"

#include "bodytracking/motion/CrazyMotionDetector.h"
#include "buildingblocks/posemotion/PoseMovementDetector.h"
#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Collision2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/time/Time.h"
#include "gameruntime/definitions/CustomLabel.h"
#include "gameruntime/scores/HealthPoints.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>

namespace Fizzmoor::Common {
namespace {

// Scaled times are compared with this slack, so a wait of exactly one interval is not lost to
// float rounding.
constexpr double kTimeSlack = 1e-6;

bool RBEventTriggerContains(const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

void RBEventTrigger::PublishEvent() { PublishEventInternal(nullptr); }

void RBEventTrigger::PublishPoseMovementEvent() { PublishEventInternal(nullptr); }

// Returns false when the gate refuses; the attempt is then dropped, not queued. The gate comes
// before the writes so that a refused attempt changes nothing in the record here.
bool RBEventTrigger::PublishEventInternal(const std::vector<ObjectLabel::Key>* otherObjectLabels) {
    if (remainingCooldown > 0.0f) return false;
    if (!isActiveAndEnabled()) return false;
    if (!publishChannel || !publishChannel->isReady) return false;
    if (spawnedObjectMetadata) gameEvent->spawnedObjectMetadata = spawnedObjectMetadata;
    // A null or empty list leaves the record's earlier incoming labels in place.
    if (otherObjectLabels && !otherObjectLabels->empty()) gameEvent->incomingColliderObjectLabels = *otherObjectLabels;
    // Read anew at each publish, so label changes on this object are picked up.
    if (auto* own = GetComponent<ObjectLabel>()) gameEvent->emitterObjectLabels = own->labels;
    // Must be set before publishing, because receivers that match the sender compare this id with
    // their own object's.
    gameEvent->senderId = gameObject().instanceId();
    publishChannel->Publish(gameEvent);
    triggeredCount = triggeredCount.Value() + 1;
    remainingCooldown = cooldown;
    return true;
}

void RBEventTrigger::OnStarted() {
    // Keeps a repeated start from subscribing twice, which would double the handling of each
    // event.
    if (setUpDone_) return;
    setUpDone_ = true;
    const std::string path = gameObject().GetSceneObjectPath();
    if (!gameEvent) {
        engine::LogError(fmt::format("RBEventTrigger: no event record on {}; it never publishes.", path));
        // The frame and physics callbacks read the record without a null test, so an empty one
        // takes its place.
        gameEvent = std::make_shared<RBEvent>();
        return;
    }
    // Setup goes on without a channel: the subscriptions below test for it themselves, and
    // PublishEventInternal refuses to publish.
    if (!publishChannel) {
        engine::LogError(fmt::format("RBEventTrigger: no publish channel on {} (event \"{}\"); it never publishes.",
                                     path, gameEvent->eventId));
    }
    if (cooldown < 0.0f) {
        engine::LogError(fmt::format("RBEventTrigger: negative cooldown {} on {} refused; no cooldown is used.",
                                     cooldown, path));
        cooldown = 0.0f;
    }
    switch (gameEvent->type) {
        case TriggerType::MovementDistance:
            SetUpMovementDetector();
            break;
        case TriggerType::CrazyMotion: {
            Lumo::CrazyMotionDetector* detector = gameEvent->crazyMotionDetector.get();
            if (!detector) {
                engine::LogError(fmt::format("{} Object: {}", kCrazyMotionDetectorMissing, path));
                return;
            }
            detector->captureDetection
                .Subscribe([this](const Lumo::CrazyMotionDetection& detection) { HandleCrazyMotionDetection(detection); })
                .AddTo(destroyCancellationToken());
            // Starts the clock now, so the first publish waits a full updateInterval after start.
            gameEvent->lastEnergyUpdateTime = static_cast<float>(engine::Time::time());
            break;
        }
        case TriggerType::EventCombiner:
            // The window must exist before the subscription, since HandleCombinerEvent drops
            // events without it.
            receivedEvents.emplace(gameEvent->triggerTimeWindow);
            // Listening and publishing share one channel, so a combined event can come back here;
            // it is ignored unless its own id is among the required ones.
            if (publishChannel) {
                publishChannel->gameEventChannel.Subscribe(
                    [this](const std::shared_ptr<RBEvent>& event) { HandleCombinerEvent(event); },
                    destroyCancellationToken());
            }
            break;
        case TriggerType::EventCounter:
            // The set sorts and removes duplicates: 5, 3, 3 becomes 3, 5. HandleCounterEvent
            // relies on the last element being the largest.
            eventThresholds = std::set<int>(gameEvent->numberOfEventsThresholds.begin(),
                                            gameEvent->numberOfEventsThresholds.end());
            if (publishChannel) {
                publishChannel->gameEventChannel.Subscribe(
                    [this](const std::shared_ptr<RBEvent>& event) { HandleCounterEvent(event); },
                    destroyCancellationToken());
            }
            break;
        case TriggerType::Collision:
        case TriggerType::TimingBase:
        case TriggerType::Custom:
            break;
    }
}

RBEventTrigger::RBEventTrigger() = default;

// Defined here, where PoseMovementDetector is a complete type, as a unique_ptr needs in order to
// delete it.
RBEventTrigger::~RBEventTrigger() = default;

void RBEventTrigger::SetUpMovementDetector() {
    // The detector works on this trigger's own record, and the token ties its work to this
    // component's lifetime.
    movementDetector = std::make_unique<PoseMovementDetector>(gameEvent, destroyCancellationToken());
    movementDetector->emitEvent.Subscribe([this](const PoseMovementDetector::Unit&) { PublishPoseMovementEvent(); },
                                          destroyCancellationToken());
}

void RBEventTrigger::OnFrame() {
    if (remainingCooldown > 0.0f) remainingCooldown -= engine::Time::deltaTime();
}

void RBEventTrigger::OnPhysicsStep() {
    if (gameEvent->type != TriggerType::CrazyMotion || !gameEvent->mostRecentCrazyMotionDetection) return;
    const double now = engine::Time::time();
    // Limits publishing to one attempt per updateInterval, however often detections arrive.
    if (now - gameEvent->lastEnergyUpdateTime + kTimeSlack < gameEvent->updateInterval) return;
    // A detection that is too old is skipped without moving the clock, so the next fresh one can
    // publish at once.
    if (now - gameEvent->mostRecentCrazyMotionDetection->frameTime > kCrazyMotionResultMaxAge + kTimeSlack) return;
    PublishEventInternal(nullptr);
    // Moved on even when the gate refused the publish, so a refused attempt also waits another
    // full interval.
    gameEvent->lastEnergyUpdateTime = static_cast<float>(now);
}

// Only stores the detection with its arrival time; OnPhysicsStep decides when to publish. Of
// several arriving between two steps the newest is used, and a new object is made each time so
// that holders of an earlier one keep it unchanged.
void RBEventTrigger::HandleCrazyMotionDetection(const Lumo::CrazyMotionDetection& detection) {
    gameEvent->mostRecentCrazyMotionDetection =
        std::make_shared<const Lumo::TimedItem<Lumo::CrazyMotionDetection>>(detection, engine::Time::time());
}

void RBEventTrigger::OnContactBegan2D(const engine::Collision2D& collision) {
    // isCollisionTrigger picks between this callback and the overlap one, so a trigger answers to
    // just one of them.
    if (gameEvent->type != TriggerType::Collision || gameEvent->isCollisionTrigger || !collision.enabled) return;
    if (collision.contactCount() > 0) {
        gameEvent->collisionMetadata = collision;
        // In the collision record, otherRigidbody is this object's body, while rigidbody and
        // gameObject belong to the incoming side.
        gameEvent->collisionOwnBody = collision.otherRigidbody;
        gameEvent->collisionOtherBody = collision.rigidbody;
        gameEvent->collisionOtherObject = collision.gameObject;
    }
    engine::GameObject* other = collision.gameObject;
    if (!other && collision.collider) other = &collision.collider->gameObject();
    if (other) HandleCollision(*other);
}

void RBEventTrigger::OnOverlapBegan2D(engine::Collider2D& other) {
    if (gameEvent->type != TriggerType::Collision || !gameEvent->isCollisionTrigger) return;
    HandleCollision(other.gameObject());
}

void RBEventTrigger::HandleCollision(engine::GameObject& other) {
    const RBEvent& settings = *gameEvent;
    // When both objects carry a trigger with the same event id, the one with the lower instance id
    // publishes for the pair. With ids 7 and 12, object 12 sees the lower 7 and returns, while
    // object 7 goes on.
    if (settings.mergeSameEvent) {
        for (RBEventTrigger* peer : other.GetComponents<RBEventTrigger>()) {
            if (peer->gameEvent && peer->gameEvent->eventId == settings.eventId) {
                if (other.instanceId() < gameObject().instanceId()) return;
                break;
            }
        }
    }
    // An empty tag or label list means no filter; the filters that are set must all pass.
    if (!settings.incomingColliderTag.empty() && !other.CompareTag(settings.incomingColliderTag)) return;
    if (!settings.beingHitColliderTag.empty() && !gameObject().CompareTag(settings.beingHitColliderTag)) return;
    if (!settings.targetLabels.empty()) {
        auto* label = other.GetComponent<CustomLabel>();
        if (!label) return;
        for (CustomLabel::Key key : settings.targetLabels) {
            if (!label->HasLabel(key)) return;
        }
    }
    if (!settings.objectLabels.empty() || !settings.orObjectLabels.empty()) {
        auto* label = other.GetComponent<ObjectLabel>();
        if (!label) return;
        // objectLabels needs all of its labels and orObjectLabels at least one; when both are set,
        // both conditions apply.
        if (!settings.objectLabels.empty() && !label->HasAllLabels(settings.objectLabels)) return;
        if (!settings.orObjectLabels.empty() && !label->HasAnyLabel(settings.orObjectLabels)) return;
    }
    // Recorded even when the gate then refuses the publish.
    if (HealthPoints* hitPoints = settings.updateLastAttacker.get()) {
        if (auto* label = other.GetComponent<ObjectLabel>()) {
            // The copy keeps the list stable should the call change the object's labels.
            const std::vector<ObjectLabel::Key> copy = label->labels;
            hitPoints->UpdateLastHitByObjectLabels(copy);
        }
    }
    // The labels sent along may come from a child or a parent, unlike the filters above, which
    // look at the object itself.
    ObjectLabel* payload = other.GetComponentInChildren<ObjectLabel>();
    if (!payload) payload = other.GetComponentInParent<ObjectLabel>();
    if (payload) {
        const std::vector<ObjectLabel::Key> labels = payload->labels;
        PublishEventInternal(&labels);
    } else {
        PublishEventInternal(nullptr);
    }
}

void RBEventTrigger::HandleCombinerEvent(const std::shared_ptr<RBEvent>& event) {
    if (!event || !receivedEvents) return;
    const RBEvent& settings = *gameEvent;
    if (settings.shouldMatchSender && event->senderId != gameObject().instanceId()) return;
    if (!RBEventTriggerContains(settings.requiredEvents, event->eventId)) return;
    const double now = engine::Time::time();
    receivedEvents->UpdateCurrentFrameTime(now);
    receivedEvents->Add(event, now);

    std::map<std::string, std::vector<const RBEvent*>> byId;
    // The raw pointers rely on the window still holding the records, so it is cleared only after
    // the labels are gathered.
    for (const auto& entry : receivedEvents->ItemsFromNewToOld()) byId[entry.item->eventId].push_back(entry.item.get());
    for (const std::string& id : settings.requiredEvents) {
        // An id not yet seen ends the attempt, but what has arrived stays in the window for the
        // next event.
        if (byId[id].empty()) return;
    }
    // Labels follow the order of requiredEvents and, within one id, run from newest to oldest;
    // duplicates are kept.
    std::vector<ObjectLabel::Key> labels;
    for (const std::string& id : settings.requiredEvents) {
        for (const RBEvent* seen : byId[id]) {
            labels.insert(labels.end(), seen->incomingColliderObjectLabels.begin(),
                          seen->incomingColliderObjectLabels.end());
        }
    }
    PublishEventInternal(&labels);
    // Cleared even if the publish was refused, so the next combination has to be collected from
    // the beginning.
    receivedEvents->items.clear();
}

void RBEventTrigger::HandleCounterEvent(const std::shared_ptr<RBEvent>& event) {
    if (!event || eventThresholds.empty()) return;
    // Counting stops at the largest threshold: with 3 and 5, the third and fifth matches try to
    // publish and later ones are ignored.
    if (matchedEvents >= *eventThresholds.rbegin()) return;
    const RBEvent& settings = *gameEvent;
    if (settings.shouldMatchSender && event->senderId != gameObject().instanceId()) return;
    if (!RBEventTriggerContains(settings.eventIdsToWatch, event->eventId)) return;
    ++matchedEvents;
    // The match is already counted, so a threshold reached while the gate is closed is not tried
    // again.
    if (eventThresholds.count(matchedEvents) > 0) PublishEventInternal(nullptr);
}

}  // namespace Fizzmoor::Common
