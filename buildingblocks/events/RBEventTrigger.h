#pragma once

#include "bodytracking/records/History.h"
#include "engine/core/Component.h"
#include "engine/reactive/ReactiveProperty.h"
#include "gameruntime/definitions/ObjectLabel.h"
#include "gameruntime/eventbus/RBEvent.h"
#include "gameruntime/eventbus/RBGameEventChannel.h"
#include "gameruntime/eventbus/SpawnedObjectMetadata.h"

#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace Lumo {
struct CrazyMotionDetection;
}

namespace Fizzmoor::Common {

class PoseMovementDetector;

// The publishing end of the scene event bus: publishes its own record `gameEvent` on its channel
// whenever the condition of the record's type is met (a contact with an accepted object, a body
// movement, vigorous shaking, a combination or a count of other events), or when another component
// calls PublishEvent (TimingBase, Custom).
//
// Every publish passes one gate, in PublishEventInternal: no cooldown left, the component active
// and enabled, the bus open (isReady). It then stamps the record (spawn metadata, the other
// object's labels, the emitter's labels, the sender's instance id), publishes it by reference and
// starts the cooldown. Whatever does not match is ignored silently.
//
// Main thread only: contacts, bus deliveries and detector results all arrive on it. Subscriptions
// to the bus and to the detectors end when the trigger is destroyed.
class RBEventTrigger : public engine::Component {
public:
    static constexpr const char* kCrazyMotionDetectorMissing = "CrazyMotionDetector is not set.";
    // A vigorous-motion result older than this (seconds) no longer publishes.
    static constexpr double kCrazyMotionResultMaxAge = 0.1;

    // The bus it publishes on (and listens to, for EventCombiner and EventCounter). A trigger
    // without one logs an error naming its object when it starts and never publishes.
    std::shared_ptr<RBGameEventChannel> publishChannel;
    // Minimum seconds between two publishes; negative values are refused at start (taken as 0).
    float cooldown = 0.0f;
    // The record that is published; its settings are scene data, its payload is written here.
    std::shared_ptr<RBEvent> gameEvent = std::make_shared<RBEvent>();
    // Publishes so far.
    engine::ReactiveProperty<int> triggeredCount{0};
    // Set by the spawn manager that created this object; copied into every publish.
    std::optional<SpawnedObjectMetadata> spawnedObjectMetadata;
    // MovementDistance: made at start from gameEvent; each of its signals publishes.
    std::unique_ptr<PoseMovementDetector> movementDetector;
    // EventCombiner: the events seen within triggerTimeWindow, newest first; made at start.
    std::optional<Lumo::History<std::shared_ptr<RBEvent>>> receivedEvents;
    // EventCounter: watched events counted so far (never reset).
    int matchedEvents = 0;
    // EventCounter: the thresholds as a set.
    std::set<int> eventThresholds;
    // Seconds left before the next publish may happen.
    float remainingCooldown = 0.0f;

    // Publishes now with no other-object labels (TimingBase and Custom triggers).
    void PublishEvent();
    void PublishPoseMovementEvent();
    // The gate and the stamping; `otherObjectLabels` replaces the record's incoming labels when
    // given and not empty. True when the record was published.
    bool PublishEventInternal(const std::vector<ObjectLabel::Key>* otherObjectLabels = nullptr);

    RBEventTrigger();
    ~RBEventTrigger() override;

    void OnStarted() override;
    void OnFrame() override;
    void OnPhysicsStep() override;
    void OnContactBegan2D(const engine::Collision2D& collision) override;
    void OnOverlapBegan2D(engine::Collider2D& other) override;

private:
    void SetUpMovementDetector();
    void HandleCrazyMotionDetection(const Lumo::CrazyMotionDetection& detection);
    // Shared by contacts and overlaps; `other` is the other side's object.
    void HandleCollision(engine::GameObject& other);
    void HandleCombinerEvent(const std::shared_ptr<RBEvent>& event);
    void HandleCounterEvent(const std::shared_ptr<RBEvent>& event);

    bool setUpDone_ = false;
};

}  // namespace Fizzmoor::Common
