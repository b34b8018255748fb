/*
 * Drives event triggers by hand and checks what reaches the game event channel. The fixture
 * subscribes a recorder to one shared channel, and each test builds its objects in code, runs at
 * least one frame so the components set themselves up, then calls the physics callbacks or publish
 * methods directly. Combiners and counters listen on that same channel, so their input events are
 * recorded next to their results, and most checks count by event id. Settings have to be in place
 * before that first frame, and elapsed time comes from the number and length of the frames run.
 */
#include "buildingblocks/events/RBEventTrigger.h"

#include "bodytracking/detection/CvDetectionManager.h"
#include "bodytracking/motion/CrazyMotionDetector.h"
#include "buildingblocks/posemotion/PoseMovementDetector.h"
#include "buildingblocks/posemotion/tests/MovementFixtures.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/testing/TestEngine.h"
#include "gameruntime/definitions/CustomLabel.h"
#include "gameruntime/definitions/ObjectLabel.h"
#include "gameruntime/scores/HealthPoints.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Fizzmoor::Common {
namespace {

using OKey = ObjectLabel::Key;
using CKey = CustomLabel::Key;
// A step of one sixtieth of a second turns frame counts into times: 12 frames are 0.2 s and 60
// frames are one second.
constexpr double kRBEventTriggerFrame = 1.0 / 60.0;

// What one delivery looked like at the moment of the publish (the record itself is reused).
struct Seen {
    // The emitter list holds the labels of the publishing object and the incoming list those of
    // the object that touched it. The time is the engine's at delivery, which the shaking test
    // uses to measure the gap between publishes.
    std::string eventId;
    int senderId;
    std::vector<OKey> emitter;
    std::vector<OKey> incoming;
    double time;
};

// Owns the engine, the channel and the recorded deliveries for one test. The engine is declared
// first, so it is constructed before the other members and destroyed after them.
class TriggerTest : public ::testing::Test {
protected:
    TriggerTest() {
        test.LoadScene([](engine::Scene&) {});
        // The handler copies the fields it needs instead of keeping the pointer, because a trigger
        // publishes the same record again and a kept pointer would show later values.
        channel->gameEventChannel.Subscribe(
            [this](const std::shared_ptr<RBEvent>& e) {
                seen.push_back({e->eventId, e->senderId, e->emitterObjectLabels, e->incomingColliderObjectLabels,
                                engine::Time::time()});
            },
            lifetime.Token());
    }

    // Makes a new object with one trigger wired to the shared channel. The component is already
    // added when this returns, so tests finish its settings through the returned reference before
    // they run a frame.
    RBEventTrigger& Trigger(const std::string& name, TriggerType type, const std::string& eventId) {
        engine::GameObject& object = engine::GameObject::Create(name);
        auto& trigger = object.AddComponent<RBEventTrigger>();
        trigger.publishChannel = channel;
        trigger.gameEvent->eventId = eventId;
        trigger.gameEvent->type = type;
        return trigger;
    }

    // With an empty list the object gets no label component at all, which is a different case from
    // a component with no labels. The bare wall and the "without an ObjectLabel" case depend on
    // this.
    engine::GameObject& Other(const std::string& name, std::vector<OKey> labels = {}) {
        engine::GameObject& object = engine::GameObject::Create(name);
        if (!labels.empty()) object.AddComponent<ObjectLabel>().labels = std::move(labels);
        return object;
    }

    // A solid contact of `trigger` with `other`, as the physics step delivers it.
    static void Touch(RBEventTrigger& trigger, engine::GameObject& other, std::vector<float> impulses = {1.0f}) {
        // Calls the contact callback directly, so neither object needs a body or collider. Each
        // impulse becomes one contact point; the default is a single point with impulse 1.
        engine::Collision2D contact;
        contact.gameObject = &other;
        for (float impulse : impulses) contact.contacts.push_back({{0.5f, 0.5f}, {0, 1}, impulse, 0, 0});
        trigger.OnContactBegan2D(contact);
    }

    // Counts by id because the recorder also sees the inputs of a combiner or counter, so the size
    // of the whole list would be too large there.
    int Count(const std::string& id) const {
        int n = 0;
        for (const Seen& s : seen) n += s.eventId == id ? 1 : 0;
        return n;
    }

    engine::testing::TestEngine test;
    std::shared_ptr<RBGameEventChannel> channel = std::make_shared<RBGameEventChannel>();
    engine::CancellationSource lifetime;
    std::vector<Seen> seen;
};

// The trigger count follows accepted publishes only: it stays 0 after the first refusal, becomes 1
// after the single success and is still 1 after three more refusals.
TEST_F(TriggerTest, TheGateRefusesWhileTheBusIsClosedOrTheTriggerIsOff) {
    RBEventTrigger& trigger = Trigger("Button", TriggerType::Custom, "Pressed");
    test.RunFrames(1);
    channel->isReady = false;
    trigger.PublishEvent();
    EXPECT_TRUE(seen.empty()) << "closed before play";
    EXPECT_EQ(trigger.triggeredCount.Value(), 0);
    channel->isReady = true;
    EXPECT_TRUE(trigger.PublishEventInternal());
    EXPECT_EQ(trigger.triggeredCount.Value(), 1);
    trigger.SetEnabled(false);
    trigger.PublishEvent();
    // Each blocking condition is undone before the next is set, so every refusal below has exactly
    // one cause. Otherwise a broken check could hide behind another one.
    trigger.SetEnabled(true);
    trigger.gameObject().SetActive(false);
    trigger.PublishEvent();
    trigger.gameObject().SetActive(true);
    channel->isReady = false;
    trigger.PublishEvent();
    EXPECT_EQ(Count("Pressed"), 1) << "disabled, inactive and closed after the end all refuse";
    EXPECT_EQ(trigger.triggeredCount.Value(), 1);
}

// The touches fall at 0, 0.17 and 0.33 s, well inside the cooldown of 1 s, so the first goes
// through and the other two are refused.
TEST_F(TriggerTest, ACooldownOfOneSecondLetsOneOfThreeQuickTouchesThrough) {
    RBEventTrigger& trigger = Trigger("Drum", TriggerType::Collision, "Hit");
    trigger.cooldown = 1.0f;
    engine::GameObject& hand = Other("Hand");
    test.RunFrames(1);
    for (int i = 0; i < 3; ++i) {
        Touch(trigger, hand);
        test.RunFrames(10, kRBEventTriggerFrame);  // three touches within half a second
    }
    EXPECT_EQ(Count("Hit"), 1);
    // The loop ran 30 frames, so this makes 70, or about 1.17 s since the accepted touch. Only 50
    // frames (0.83 s) have passed since the last refused one, so the check also shows that a
    // refused touch does not restart the cooldown.
    test.RunFrames(40, kRBEventTriggerFrame);
    Touch(trigger, hand);
    EXPECT_EQ(Count("Hit"), 2) << "ready again after a second of frames";
}

// Three touches cover where the incoming labels are looked for: on a child of the other object, on
// its parent, and nowhere.
TEST_F(TriggerTest, APublishStampsSenderLabelsAndSpawnMetadata) {
    RBEventTrigger& trigger = Trigger("Balloon", TriggerType::Collision, "Popped");
    trigger.gameObject().AddComponent<ObjectLabel>().labels = {OKey::Red, OKey::Second};
    trigger.spawnedObjectMetadata = SpawnedObjectMetadata{42, 1, 2, true};
    // The other object's labels sit on a child; a third object has its label on its parent.
    engine::GameObject& hand = Other("Hand");
    engine::GameObject& child = engine::GameObject::Create("Glove", &hand);
    child.AddComponent<ObjectLabel>().labels = {OKey::PlayerTwo};
    engine::GameObject& parent = Other("Arm", {OKey::PlayerOne});
    engine::GameObject& finger = engine::GameObject::Create("Finger", &parent);
    engine::GameObject& bare = Other("Wall");
    test.RunFrames(1);

    Touch(trigger, hand);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].senderId, trigger.gameObject().instanceId());
    EXPECT_EQ(seen[0].emitter, (std::vector<OKey>{OKey::Red, OKey::Second}));
    EXPECT_EQ(seen[0].incoming, std::vector<OKey>{OKey::PlayerTwo});
    // Metadata is read from the trigger's own record, not from the recorded deliveries, which do
    // not copy it. That works here because the next touch, which would overwrite it, comes later.
    ASSERT_TRUE(trigger.gameEvent->spawnedObjectMetadata);
    EXPECT_EQ(trigger.gameEvent->spawnedObjectMetadata->spawnerId, 42);
    ASSERT_TRUE(trigger.gameEvent->collisionMetadata);
    EXPECT_EQ(trigger.gameEvent->collisionOtherObject.get(), &hand);

    Touch(trigger, finger);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].incoming, std::vector<OKey>{OKey::PlayerOne}) << "found above the other object";
    // The wall has no labels on itself, a child or a parent, so the list from the finger's touch
    // is still in the reused record and goes out again.
    Touch(trigger, bare);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].incoming, std::vector<OKey>{OKey::PlayerOne}) << "no labels: the previous list stays";
}

// Both sides of one contact would normally publish the same event. With merging on, only the
// object with the smaller instance id does, so one contact gives one delivery.
TEST_F(TriggerTest, TwoMergingTriggersPublishOnceFromTheSmallerInstanceId) {
    // Each round makes a fresh pair. The pair of the first round stays in the scene but is not
    // touched again, and the recorder is cleared so its delivery is not counted.
    for (bool merge : {true, false}) {
        SCOPED_TRACE(merge);
        seen.clear();
        RBEventTrigger& a = Trigger("A", TriggerType::Collision, "Bump");
        RBEventTrigger& b = Trigger("B", TriggerType::Collision, "Bump");
        a.gameEvent->mergeSameEvent = merge;
        b.gameEvent->mergeSameEvent = merge;
        test.RunFrames(1);
        // The physics step tells both sides.
        Touch(a, b.gameObject());
        Touch(b, a.gameObject());
        if (merge) {
            ASSERT_EQ(seen.size(), 1u);
            EXPECT_EQ(seen[0].senderId, std::min(a.gameObject().instanceId(), b.gameObject().instanceId()));
        } else {
            EXPECT_EQ(seen.size(), 2u);
        }
    }
}

// Each row names a filter, prepares the trigger's settings and the two objects, chooses between
// the overlap and the contact callback, and states whether a publish is expected. Matching and
// failing rows stand side by side, so a filter that accepts or refuses everything is caught.
TEST_F(TriggerTest, CollisionFiltersDecideWhichObjectsCount) {
    struct Case {
        const char* name;
        std::function<void(RBEvent&)> settings;
        std::function<void(engine::GameObject& own, engine::GameObject& other)> objects;
        bool overlap;
        bool publishes;
    };
    const Case cases[] = {
        {"no filter", [](RBEvent&) {}, [](auto&, auto&) {}, false, true},
        {"contact ignored by an overlap trigger", [](RBEvent& e) { e.isCollisionTrigger = true; },
         [](auto&, auto&) {}, false, false},
        {"overlap taken by an overlap trigger", [](RBEvent& e) { e.isCollisionTrigger = true; },
         [](auto&, auto&) {}, true, true},
        {"overlap ignored by a contact trigger", [](RBEvent&) {}, [](auto&, auto&) {}, true, false},
        {"incoming tag matches", [](RBEvent& e) { e.incomingColliderTag = "Ball"; },
         [](auto&, engine::GameObject& other) { other.SetTag("Ball"); }, false, true},
        {"incoming tag differs", [](RBEvent& e) { e.incomingColliderTag = "Ball"; }, [](auto&, auto&) {}, false, false},
        {"own tag differs", [](RBEvent& e) { e.beingHitColliderTag = "Target"; }, [](auto&, auto&) {}, false, false},
        {"own tag matches", [](RBEvent& e) { e.beingHitColliderTag = "Target"; },
         [](engine::GameObject& own, auto&) { own.SetTag("Target"); }, false, true},
        {"custom labels all present", [](RBEvent& e) { e.targetLabels = {CKey::Player2, CKey::LeftWrist}; },
         [](auto&, engine::GameObject& other) {
             // The labels come in another order than the required ones and include one more, so
             // the check is that the required set is contained, not that the lists are equal.
             other.AddComponent<CustomLabel>().labels = {CKey::LeftWrist, CKey::Player2, CKey::LeftHand};
         },
         false, true},
        {"custom label missing", [](RBEvent& e) { e.targetLabels = {CKey::Player2, CKey::LeftWrist}; },
         [](auto&, engine::GameObject& other) { other.AddComponent<CustomLabel>().labels = {CKey::Player2}; }, false,
         false},
        {"object labels all-of", [](RBEvent& e) { e.objectLabels = {OKey::Ball, OKey::Red}; },
         [](auto&, engine::GameObject& other) { other.AddComponent<ObjectLabel>().labels = {OKey::Red, OKey::Ball, OKey::Blue}; },
         false, true},
        {"object labels all-of, one missing", [](RBEvent& e) { e.objectLabels = {OKey::Ball, OKey::Red}; },
         [](auto&, engine::GameObject& other) { other.AddComponent<ObjectLabel>().labels = {OKey::Ball}; }, false, false},
        {"object labels any-of", [](RBEvent& e) { e.orObjectLabels = {OKey::PlayerOne, OKey::PlayerTwo}; },
         [](auto&, engine::GameObject& other) { other.AddComponent<ObjectLabel>().labels = {OKey::PlayerTwo}; }, false,
         true},
        {"object labels any-of, none", [](RBEvent& e) { e.orObjectLabels = {OKey::PlayerOne, OKey::PlayerTwo}; },
         [](auto&, engine::GameObject& other) { other.AddComponent<ObjectLabel>().labels = {OKey::Ball}; }, false, false},
        {"object labels without an ObjectLabel", [](RBEvent& e) { e.orObjectLabels = {OKey::Ball}; },
         [](auto&, auto&) {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seen.clear();
        RBEventTrigger& trigger = Trigger("Target", TriggerType::Collision, "Hit");
        // Settings and labels go on before the frame runs, as in the other tests, so the trigger
        // starts up with its final filter.
        c.settings(*trigger.gameEvent);
        engine::GameObject& other = Other("Other");
        c.objects(trigger.gameObject(), other);
        // The overlap callback takes a collider and finds the other object through it, while the
        // contact callback gets the object itself. The test adds a collider to the other object
        // only, and calls the callback itself.
        auto& collider = other.AddComponent<engine::CircleCollider2D>();
        test.RunFrames(1);
        if (c.overlap) {
            trigger.OnOverlapBegan2D(collider);
        } else {
            Touch(trigger, other);
        }
        EXPECT_EQ(Count("Hit"), c.publishes ? 1 : 0);
    }
}

// The filters run before the attacker is stored and the gate after it. A closed bus therefore
// stops the publish but not the record, while an object that fails the filter changes neither.
TEST_F(TriggerTest, TheLastAttackerIsRecordedEvenWhenTheGateRefuses) {
    RBEventTrigger& trigger = Trigger("Nest", TriggerType::Collision, "Hit");
    trigger.gameEvent->orObjectLabels = {OKey::PlayerOne, OKey::PlayerTwo};
    auto& hitPoints = trigger.gameObject().AddComponent<HealthPoints>();
    trigger.gameEvent->updateLastAttacker = &hitPoints;
    engine::GameObject& egg = Other("Egg", {OKey::PlayerTwo, OKey::Ball});
    engine::GameObject& stone = Other("Stone", {OKey::Ball});
    test.RunFrames(1);
    channel->isReady = false;
    Touch(trigger, egg);
    EXPECT_TRUE(seen.empty());
    // The egg passes because of PlayerTwo alone, yet its full label list is stored, Ball included.
    EXPECT_EQ(hitPoints.lastHitByObjectLabels, (std::vector<OKey>{OKey::PlayerTwo, OKey::Ball}));
    Touch(trigger, stone);
    EXPECT_EQ(hitPoints.lastHitByObjectLabels, (std::vector<OKey>{OKey::PlayerTwo, OKey::Ball}))
        << "a filtered-out object is no attacker";
}

TEST_F(TriggerTest, ADisabledContactAndAPointlessContactAreHandledAsThePartSays) {
    RBEventTrigger& trigger = Trigger("Target", TriggerType::Collision, "Hit");
    engine::GameObject& other = Other("Other");
    test.RunFrames(1);
    // This contact does carry a point, so the cleared enabled flag is what makes the trigger
    // ignore it.
    engine::Collision2D passedThrough;
    passedThrough.gameObject = &other;
    passedThrough.enabled = false;
    passedThrough.contacts.push_back({});
    trigger.OnContactBegan2D(passedThrough);
    EXPECT_TRUE(seen.empty());
    Touch(trigger, other, {3.0f});
    engine::Collision2D noPoints;
    noPoints.gameObject = &other;
    // A contact without points still publishes, which brings the count to 2. The stored collision
    // data stays that of the touch before, with its one point of impulse 3.
    trigger.OnContactBegan2D(noPoints);
    EXPECT_EQ(Count("Hit"), 2);
    ASSERT_TRUE(trigger.gameEvent->collisionMetadata);
    EXPECT_EQ(trigger.gameEvent->collisionMetadata->contactCount(), 1) << "a contact without points keeps the record";
}

TEST_F(TriggerTest, ACombinerNeedsEveryRequiredEventWithinItsWindow) {
    RBEventTrigger& a = Trigger("Left", TriggerType::Custom, "A");
    RBEventTrigger& b = Trigger("Right", TriggerType::Custom, "B");
    // These triggers have no contact to take labels from, so the incoming lists are set by hand
    // for the combiner to join.
    a.gameEvent->incomingColliderObjectLabels = {OKey::PlayerOne};
    b.gameEvent->incomingColliderObjectLabels = {OKey::PlayerTwo, OKey::Ball};
    RBEventTrigger& combo = Trigger("Combo", TriggerType::EventCombiner, "Both");
    // Listed in the opposite order to the publishes below, so the joined labels show which of the
    // two orders counts.
    combo.gameEvent->requiredEvents = {"B", "A"};
    test.RunFrames(1);

    a.PublishEvent();
    test.RunFrames(12, kRBEventTriggerFrame);  // 0.2 s
    b.PublishEvent();
    ASSERT_EQ(Count("Both"), 1);
    EXPECT_EQ(seen.back().incoming, (std::vector<OKey>{OKey::PlayerTwo, OKey::Ball, OKey::PlayerOne}))
        << "labels in the order of requiredEvents";

    // The new A needs a later time stamp than the events before it, or it would be dropped. The
    // old B is just one frame old here, so without the clearing this A would complete the pair.
    test.RunFrames(1);
    a.PublishEvent();
    EXPECT_EQ(Count("Both"), 1) << "the history was cleared: a lone A is not enough";
    test.RunFrames(24, kRBEventTriggerFrame);  // 0.4 s
    b.PublishEvent();
    EXPECT_EQ(Count("Both"), 1) << "B came 0.4 s after A";
    // B is now 0.1 s old and its first partner 0.5 s old, so the new A is the one that completes
    // the pair.
    test.RunFrames(6, kRBEventTriggerFrame);
    a.PublishEvent();
    EXPECT_EQ(Count("Both"), 2) << "the B of a moment ago and a new A";
}

// The history keeps one event per time stamp, so B published in A's frame is lost, even though A
// and B have different ids.
TEST_F(TriggerTest, TwoRequiredEventsInTheSameFrameCountAsOne) {
    RBEventTrigger& a = Trigger("Left", TriggerType::Custom, "A");
    RBEventTrigger& b = Trigger("Right", TriggerType::Custom, "B");
    RBEventTrigger& combo = Trigger("Combo", TriggerType::EventCombiner, "Both");
    combo.gameEvent->requiredEvents = {"A", "B"};
    test.RunFrames(1);
    a.PublishEvent();
    b.PublishEvent();
    EXPECT_EQ(Count("Both"), 0) << "only the first of one time stamp is recorded";
    // One frame later B has its own time stamp and A is still inside the window, so the pair is
    // complete.
    test.RunFrames(1);
    b.PublishEvent();
    EXPECT_EQ(Count("Both"), 1);
}

TEST_F(TriggerTest, ACombinerMatchingItsSenderIgnoresOtherObjects) {
    RBEventTrigger& combo = Trigger("Combo", TriggerType::EventCombiner, "Both");
    combo.gameEvent->requiredEvents = {"A", "B"};
    combo.gameEvent->shouldMatchSender = true;
    // Added by hand because the helper would make a new object, and A has to come from the
    // combiner's own object to match its sender.
    auto& ownA = combo.gameObject().AddComponent<RBEventTrigger>();
    ownA.publishChannel = channel;
    ownA.gameEvent->eventId = "A";
    ownA.gameEvent->type = TriggerType::Custom;
    RBEventTrigger& foreignB = Trigger("Other", TriggerType::Custom, "B");
    test.RunFrames(1);
    ownA.PublishEvent();
    // The frame between the two publishes gives them different time stamps, so the missing result
    // comes from the sender check and not from the rule of one event per time stamp.
    test.RunFrames(1);
    foreignB.PublishEvent();
    EXPECT_EQ(Count("Both"), 0);
}

TEST_F(TriggerTest, ACounterPublishesAtItsThresholdsAndThenStops) {
    RBEventTrigger& hit = Trigger("Drum", TriggerType::Custom, "Hit");
    RBEventTrigger& other = Trigger("Bell", TriggerType::Custom, "Ring");
    RBEventTrigger& counter = Trigger("Counter", TriggerType::EventCounter, "Milestone");
    counter.gameEvent->eventIdsToWatch = {"Hit"};
    // Given out of order on purpose: publishing at 3 and then at 5 shows that the order of the
    // list does not matter.
    counter.gameEvent->numberOfEventsThresholds = {5, 3};
    test.RunFrames(1);
    std::vector<int> publishedAt;
    // Ring is not watched and must not add to the count. The eight hits go past the largest
    // threshold and all fall in one frame, so unlike the combiner the counter accepts several
    // events with the same time stamp.
    for (int i = 1; i <= 8; ++i) {
        other.PublishEvent();
        hit.PublishEvent();
        // The round number is noted when the milestone count has grown beyond the rounds noted so
        // far: 1 against 0 in round 3 and 2 against 1 in round 5.
        if (Count("Milestone") > static_cast<int>(publishedAt.size())) publishedAt.push_back(i);
    }
    EXPECT_EQ(publishedAt, (std::vector<int>{3, 5}));
    EXPECT_EQ(counter.matchedEvents, 5) << "nothing is counted after the largest threshold";
}

// Guards the empty list: the hits are watched, but with no threshold there is nothing for them to
// reach.
TEST_F(TriggerTest, ACounterWithoutThresholdsNeverPublishes) {
    RBEventTrigger& hit = Trigger("Drum", TriggerType::Custom, "Hit");
    RBEventTrigger& counter = Trigger("Counter", TriggerType::EventCounter, "Milestone");
    counter.gameEvent->eventIdsToWatch = {"Hit"};
    test.RunFrames(1);
    for (int i = 0; i < 4; ++i) hit.PublishEvent();
    EXPECT_EQ(Count("Milestone"), 0);
}

TEST_F(TriggerTest, ShakingPublishesAtMostTenTimesASecondAndStopsWithTheResults) {
    engine::GameObject& detectorObject = engine::GameObject::Create("Detector");
    auto& detector = detectorObject.AddComponent<Lumo::CrazyMotionDetector>();
    RBEventTrigger& shake = Trigger("Shaker", TriggerType::CrazyMotion, "Shake");
    shake.gameEvent->crazyMotionDetector = &detector;
    test.RunFrames(1);
    // Results every frame for one second.
    for (int i = 0; i < 60; ++i) {
        // The test raises the detector's result itself, once a frame, so the trigger has a fresh
        // result throughout this second.
        detector.captureDetection.Invoke(Lumo::CrazyMotionDetection{8.0f, 6.0f, 1, 0});
        test.RunFrames(1, kRBEventTriggerFrame);
    }
    // A gap of 0.1 s is 6 frames, which gives 10 publishes in 60 frames. If rounding stretches the
    // gap to 7 frames there are 8 or 9, hence the lower bound.
    const int during = Count("Shake");
    EXPECT_GE(during, 8);
    EXPECT_LE(during, 10);
    // Seven frames are about 0.117 s, just longer than a result stays valid, so one last publish
    // may still fall in this stretch.
    test.RunFrames(7, kRBEventTriggerFrame);
    const int after = Count("Shake");
    EXPECT_LE(after - during, 1) << "the last result still counts for 0.1 s";
    test.RunFrames(60, kRBEventTriggerFrame);
    EXPECT_EQ(Count("Shake"), after) << "no result within 0.1 s: no publish";
    ASSERT_GE(seen.size(), 2u);
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i].time - seen[i - 1].time, 0.1 - 1e-6);
}

// A wrist dropping 10 in within 0.3 s (a fifth of a 50-inch player) publishes once; the closed bus
// holds a second drop back; destroying the trigger ends its detector's pose subscription.
TEST_F(TriggerTest, AMovementTriggerPublishesEachSignalOfItsDetector) {
    engine::GameObject& tracking = engine::GameObject::Create("CvDetectionManager");
    tracking.SetActive(false);  // never starts a camera; the test raises its events
    auto& manager = tracking.AddComponent<Lumo::CvDetectionManager>();
    RBEventTrigger& trigger = Trigger("Wave", TriggerType::MovementDistance, "Dropped");
    trigger.gameEvent->detectionManager = &manager;
    trigger.gameEvent->targetPoseLabels = {CKey::Player1, CKey::LeftWrist};
    // Only downward movement counts, so bringing the wrist back up between the drops gives no
    // signal of its own.
    trigger.gameEvent->measurementDirection = MeasurementDirection::DownOnly;
    trigger.gameEvent->verticalDistance = 0.2f;
    test.RunFrames(1);
    ASSERT_TRUE(trigger.movementDetector);
    // At 5 pixels per inch, with y growing downward, the wrist going from 200 to 250 drops 50
    // pixels, or 10 inches.
    constexpr double kPpi = 5.0;
    // Sends one pose through the manager's event with its own time stamp. No frames run between
    // the feeds, so the drop is timed by these stamps and not by the engine clock.
    const auto feed = [&](int wristY, double time) {
        const testing::NodePixels nodes{{0, {100, 100}}, {1, {100, 125}}, {7, {100, wristY}}};  // nose, chest, wrist
        manager.capturePoseDetection.Invoke(
            std::make_shared<Lumo::PoseDetection>(testing::DetectionWith(testing::PoseWith(nodes, kPpi), time)));
    };
    feed(200, 0.0);  // the height estimate
    feed(200, 0.1);
    feed(225, 0.2);
    feed(250, 0.3);  // 10 in down
    EXPECT_EQ(Count("Dropped"), 1);
    feed(200, 0.6);
    channel->isReady = false;
    feed(225, 0.7);
    feed(250, 0.8);
    EXPECT_EQ(Count("Dropped"), 1) << "the detector signalled, the gate refused";
    // Reopened before the object is destroyed, so the missing event for the third drop can only
    // come from the trigger being gone, not from the gate.
    channel->isReady = true;
    engine::Destroy(&trigger.gameObject());
    test.RunFrames(1);
    feed(200, 1.2);
    feed(225, 1.3);
    feed(250, 1.4);
    EXPECT_EQ(Count("Dropped"), 1);
}

// Covers a missing detector, a missing channel and a negative cooldown. Each is logged with the
// name of its object, and the cooldown of -2 is replaced by 0.
TEST_F(TriggerTest, BadSetUpIsLoggedWithTheObjectAndNeverPublishes) {
    RBEventTrigger& shake = Trigger("LonelyShaker", TriggerType::CrazyMotion, "Shake");
    RBEventTrigger& orphan = Trigger("NoBus", TriggerType::Custom, "Lost");
    orphan.publishChannel = nullptr;
    orphan.cooldown = -2.0f;
    test.RunFrames(2);
    EXPECT_TRUE(test.log().Contains("CrazyMotionDetector is not set. Object: LonelyShaker"));
    EXPECT_TRUE(test.log().Contains("no publish channel on NoBus"));
    EXPECT_TRUE(test.log().Contains("negative cooldown -2 on NoBus refused"));
    EXPECT_FALSE(orphan.PublishEventInternal());
    EXPECT_FLOAT_EQ(orphan.cooldown, 0.0f);
    EXPECT_EQ(shake.triggeredCount.Value(), 0);
}

}  // namespace
}  // namespace Fizzmoor::Common
