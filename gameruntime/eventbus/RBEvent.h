#pragma once

#include "bodytracking/records/History.h"
#include "engine/core/Ref.h"
#include "engine/physics2d/Collision2D.h"
#include "gameruntime/definitions/CustomLabel.h"
#include "gameruntime/definitions/ObjectLabel.h"
#include "gameruntime/eventbus/MeasurementDirection.h"
#include "gameruntime/eventbus/SpawnedObjectMetadata.h"
#include "gameruntime/eventbus/TriggerType.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Lumo {
class CvDetectionManager;
class CrazyMotionDetector;
struct CrazyMotionDetection;
}  // namespace Lumo

namespace Fizzmoor::Common {

class HealthPoints;

// One event of the scene event bus: the trigger's settings and the payload its publisher writes.
// A trigger owns one instance and publishes it by reference (a shared pointer), so every subscriber
// gets that same record; each publish overwrites the payload fields in place. Times are seconds of
// scaled game time. Main thread.
class RBEvent {
public:
    // Handlers and combiners match on it.
    std::string eventId;
    TriggerType type = TriggerType::Collision;

    // Collision: true reacts to trigger overlaps, false to physical contacts.
    bool isCollisionTrigger = false;
    // Collision: when both objects carry a trigger with this event id, only one publishes.
    bool mergeSameEvent = false;
    // Collision: every key must be on the other object's CustomLabel.
    std::vector<CustomLabel::Key> targetLabels;
    // Collision: every key must be on the other object's ObjectLabel.
    std::vector<ObjectLabel::Key> objectLabels;
    // Collision: at least one key must be on the other object's ObjectLabel.
    std::vector<ObjectLabel::Key> orObjectLabels;
    // Collision: when not empty, the other object must carry this tag.
    std::string incomingColliderTag;
    // Collision: when not empty, the trigger's own object must carry this tag.
    std::string beingHitColliderTag;
    // Collision: when set, the other object's labels become these hit points' last attacker.
    engine::Ref<HealthPoints> updateLastAttacker;

    // Payload: labels of the publishing object.
    std::vector<ObjectLabel::Key> emitterObjectLabels;
    // Payload: labels of the other object of a contact, or the collected labels of a combination.
    std::vector<ObjectLabel::Key> incomingColliderObjectLabels;
    // Payload: the contact that caused the event. Its pointers are valid only during the publish.
    std::optional<engine::Collision2D> collisionMetadata;
    // Payload, written with collisionMetadata: weak handles of the contact's bodies (the
    // publisher's own and the other one) and of the other object, so a reaction that runs after a
    // delay can tell whether they still exist before it touches them.
    engine::Ref<engine::Rigidbody2D> collisionOwnBody;
    engine::Ref<engine::Rigidbody2D> collisionOtherBody;
    engine::Ref<engine::GameObject> collisionOtherObject;

    // MovementDistance: source of pose detections.
    engine::Ref<Lumo::CvDetectionManager> detectionManager;
    // MovementDistance: the player key and the measured body point.
    std::vector<CustomLabel::Key> targetPoseLabels;
    // MovementDistance: optional reference body point; present means relative mode.
    std::vector<CustomLabel::Key> relativeToPoseLabels;
    MeasurementDirection measurementDirection = MeasurementDirection::UpOnly;
    // MovementDistance: fractions of the player's estimated height.
    float horizontalDistance = 0.0f;
    float verticalDistance = 0.0f;
    // MovementDistance: seconds within which the movement must happen.
    float timeWindow = 0.3f;

    // CrazyMotion: source of vigorous-motion results.
    engine::Ref<Lumo::CrazyMotionDetector> crazyMotionDetector;
    // CrazyMotion: minimum seconds between two publishes.
    float updateInterval = 0.1f;
    // CrazyMotion (run time): the latest result with its arrival time; nullptr before the first.
    std::shared_ptr<const Lumo::TimedItem<Lumo::CrazyMotionDetection>> mostRecentCrazyMotionDetection;
    // CrazyMotion (run time): time of the last publish attempt.
    float lastEnergyUpdateTime = 0.0f;

    // EventCombiner: event ids that must all be seen within triggerTimeWindow seconds.
    std::vector<std::string> requiredEvents;
    float triggerTimeWindow = 0.3f;
    // EventCombiner and EventCounter: only events sent by the trigger's own object count.
    bool shouldMatchSender = false;
    // EventCounter: the counted event ids, and the counts at which the trigger publishes.
    std::vector<std::string> eventIdsToWatch;
    std::vector<int> numberOfEventsThresholds;

    // Payload: instance id of the publishing scene object (0: none).
    int senderId = 0;
    // Payload: where the publishing object came from, when a spawn manager made it.
    std::optional<SpawnedObjectMetadata> spawnedObjectMetadata;

    RBEvent() = default;
    explicit RBEvent(std::string id) : eventId(std::move(id)) {}

    // Equal event ids (ordinal); false against no event.
    bool Equals(const RBEvent* other) const { return other != nullptr && eventId == other->eventId; }
    bool operator==(const RBEvent& other) const { return eventId == other.eventId; }

    // Multiset comparison: both lists present, same length, same elements with the same
    // multiplicities in any order. Two empty lists are equal; an absent list never is.
    template <class T>
    static bool SameElements(const std::vector<T>* a, const std::vector<T>* b) {
        if (a == nullptr || b == nullptr) return false;
        if (a->size() != b->size()) return false;
        std::vector<T> left = *a;
        std::vector<T> right = *b;
        std::sort(left.begin(), left.end());
        std::sort(right.begin(), right.end());
        return left == right;
    }
};

}  // namespace Fizzmoor::Common
