/*
 * Checks the contact components by calling their handlers directly with hand-built contacts, so no
 * simulated collision is needed. A shared fixture loads an empty scene and supplies helpers for
 * the other object and the contact. Listeners count or record what each component reports, and the
 * expectations compare those records. Frames are run only in the last test, where animators must
 * advance before their state can be read.
 */
#include "buildingblocks/contactevents/Collider2DForwarder.h"
#include "buildingblocks/contactevents/CollisionBasedAnimationTriggers.h"
#include "buildingblocks/contactevents/CollisionForce.h"
#include "buildingblocks/contactevents/RBCollisionDetector.h"

#include "engine/anim/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/testing/TestEngine.h"
#include "gameruntime/scores/HealthPoints.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace Fizzmoor::Common {
namespace {

using Key = ObjectLabel::Key;

class CollisionTest : public ::testing::Test {
protected:
    // The fixture is built anew for each test, so each begins with its own empty scene.
    CollisionTest() { test.LoadScene([](engine::Scene&) {}); }

    // Without withLabel the object has no ObjectLabel at all, which the filters treat differently
    // from a component with an empty list.
    engine::GameObject& Other(std::vector<Key> labels, bool withLabel = true) {
        engine::GameObject& other = engine::GameObject::Create("Other");
        if (withLabel) other.AddComponent<ObjectLabel>().labels = std::move(labels);
        return other;
    }

    // Makes one contact point per impulse, so an empty list gives a contact without points.
    static engine::Collision2D Contact(engine::GameObject& other, std::vector<float> impulses, bool enabled = true) {
        engine::Collision2D contact;
        contact.gameObject = &other;
        contact.enabled = enabled;
        for (float impulse : impulses) contact.contacts.push_back({{0, 0}, {0, 1}, impulse, 0, 0});
        return contact;
    }

    engine::testing::TestEngine test;
};

// Each row states a rule set, the other object's labels and the impulses, with the strength
// expected from them.
TEST_F(CollisionTest, CollisionForceLabelRulesAndTheFlooredSum) {
    struct Case {
        const char* name;
        CollisionForce::LogicalOperator op;
        std::vector<Key> accepted;
        std::vector<Key> labels;
        bool hasLabel;
        std::vector<float> impulses;
        int threshold;
        int reported;  // -1: nothing
    };
    using Op = CollisionForce::LogicalOperator;
    // The multiplier is 2 throughout: 3.7 floors to 3 and reports 6, and 2.5 with 1.5 gives 2 + 1
    // = 3, again 6. The last row reaches 1 + 3 = 4, equal to its threshold, and reports 8.
    const Case cases[] = {
        {"And, labels within the accepted", Op::And, {Key::PlayerOne, Key::Ball}, {Key::Ball}, true, {3.7f}, 0, 6},
        {"And, a label outside", Op::And, {Key::PlayerOne, Key::Ball}, {Key::Ball, Key::Red}, true, {3.7f}, 0, -1},
        {"Or, one label accepted", Op::Or, {Key::PlayerOne, Key::Ball}, {Key::Ball, Key::Red}, true, {3.7f}, 0, 6},
        {"Or, none accepted", Op::Or, {Key::PlayerOne}, {Key::Red}, true, {3.7f}, 0, -1},
        {"accepted list without an ObjectLabel", Op::And, {Key::Ball}, {}, false, {3.7f}, 0, -1},
        {"no accepted list takes anything", Op::And, {}, {}, false, {2.5f, 1.5f}, 0, 6},
        {"below the threshold: 1 + 2 < 4", Op::And, {}, {}, false, {1.9f, 2.9f}, 4, -1},
        {"at the threshold", Op::And, {}, {}, false, {1.9f, 3.0f}, 4, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new component per row keeps the listeners and the stored impulse of earlier rows out
        // of the result.
        auto& force = engine::GameObject::Create("Hammer").AddComponent<CollisionForce>();
        force.logicalOperator = c.op;
        force.acceptedColliders = c.accepted;
        force.forceThreshold = c.threshold;
        force.multiplier = 2;
        std::vector<int> reported;
        force.didCollideWithForce.Add([&reported](int value) { reported.push_back(value); });
        engine::GameObject& other = Other(c.labels, c.hasLabel);
        force.OnContactBegan2D(Contact(other, c.impulses));
        if (c.reported < 0) {
            EXPECT_TRUE(reported.empty());
        } else {
            // Comparing the whole vector also proves that the event fired exactly once.
            EXPECT_EQ(reported, std::vector<int>{c.reported});
            EXPECT_EQ(force.impulse, c.reported);
        }
    }
}

// The impulse of 1 stays far below the threshold of 100, so only the step before the threshold
// test can set the attacker.
TEST_F(CollisionTest, AnAcceptedHitterBecomesTheLastAttackerEvenBelowTheThreshold) {
    auto& force = engine::GameObject::Create("Block").AddComponent<CollisionForce>();
    auto& hitPoints = force.gameObject().AddComponent<HealthPoints>();
    force.updateLastAttacker = &hitPoints;
    force.forceThreshold = 100;
    force.acceptedColliders = {Key::PlayerOne, Key::Ball};
    force.OnContactBegan2D(Contact(Other({Key::PlayerOne}), {1.0f}));
    EXPECT_EQ(hitPoints.lastHitByObjectLabels, std::vector<Key>{Key::PlayerOne});
    // PlayerTwo fails the label filter, which returns before the attacker is updated, so PlayerOne
    // must remain.
    force.OnContactBegan2D(Contact(Other({Key::PlayerTwo}), {1.0f}));
    EXPECT_EQ(hitPoints.lastHitByObjectLabels, std::vector<Key>{Key::PlayerOne}) << "not accepted";
}

TEST_F(CollisionTest, CollisionForceIgnoresDisabledContacts) {
    auto& force = engine::GameObject::Create("Hammer").AddComponent<CollisionForce>();
    int reported = 0;
    force.didCollideWithForce.Add([&reported](int) { ++reported; });
    // With no accepted list and a threshold of 0 an impulse of 5 would be reported, so only the
    // disabled flag can hold the event back.
    force.OnContactBegan2D(Contact(Other({}), {5.0f}, false));
    EXPECT_EQ(reported, 0);
}

// Both lists are set, so an object must pass the And test and the Or test together.
TEST_F(CollisionTest, TheDetectorAsksTheOtherObjectToHoldEveryListedKey) {
    auto& detector = engine::GameObject::Create("Goal").AddComponent<RBCollisionDetector>();
    detector.objectLabelsAnd = {Key::Ball, Key::Red};
    detector.objectLabelsOr = {Key::PlayerOne, Key::PlayerTwo};
    int enters = 0, exits = 0, overlaps = 0, overlapExits = 0;
    detector.onCollisionEnter.Add([&enters](const engine::Collision2D&) { ++enters; });
    detector.onCollisionExit.Add([&exits](const engine::Collision2D&) { ++exits; });
    detector.onTriggerEnter.Add([&overlaps](engine::Collider2D&) { ++overlaps; });
    detector.onTriggerExit.Add([&overlapExits](engine::Collider2D&) { ++overlapExits; });
    // The extra Green does no harm, because the detector looks for its listed keys and ignores the
    // rest. The next object fails the Or list for want of a player, and the third fails the And
    // list for want of Red.
    engine::GameObject& good = Other({Key::Red, Key::Ball, Key::PlayerTwo, Key::Green});
    engine::GameObject& noPlayer = Other({Key::Red, Key::Ball});
    engine::GameObject& notRed = Other({Key::Ball, Key::PlayerOne});
    for (engine::GameObject* other : {&good, &noPlayer, &notRed}) {
        detector.OnContactBegan2D(Contact(*other, {1.0f}));
        // The end contact carries no points; the filter looks only at the other object.
        detector.OnContactEnded2D(Contact(*other, {}));
    }
    auto& collider = good.AddComponent<engine::CircleCollider2D>();
    detector.OnOverlapBegan2D(collider);
    // Switched off between the two calls, so the same collider passes the enter test and fails the
    // exit test.
    collider.SetEnabled(false);
    detector.OnOverlapEnded2D(collider);
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(overlaps, 1);
    EXPECT_EQ(overlapExits, 0) << "the other collider was off";
}

// The two components sit on one object but are called separately, so each result comes from its
// own handler.
TEST_F(CollisionTest, HitsSetTheAnimatorTriggerAndForwardersPassContactsOn) {
    auto& hits = engine::GameObject::Create("Drum").AddComponent<CollisionBasedAnimationTriggers>();
    std::vector<engine::Animator*> animators;
    for (int i = 0; i < 2; ++i) {
        auto& animator = engine::GameObject::Create("Skin").AddComponent<engine::Animator>();
        // The only transition leads from Idle to Hit on the onHit trigger, so finding an animator
        // in Hit shows that the trigger was set.
        animator.SetController(engine::AnimatorController::FromJson(std::string_view(R"({"name": "drum",
            "states": [{"name": "Idle"}, {"name": "Hit"}], "parameters": [{"name": "onHit", "type": "Trigger"}],
            "transitions": [{"from": "Idle", "to": "Hit", "conditions": [{"parameter": "onHit", "mode": "If"}]}]})")));
        hits.animators.emplace_back(&animator);
        animators.push_back(&animator);
    }
    auto& forwarder = hits.gameObject().AddComponent<Collider2DForwarder>();
    int contacts = 0, overlaps = 0;
    // Adds the number of points instead of counting calls: one contact with two points must give
    // 2, showing that the contact arrives with its points.
    forwarder.onCollisionEnter.Add([&contacts](const engine::Collision2D& c) { contacts += c.contactCount(); });
    forwarder.onTriggerEnter.Add([&overlaps](engine::Collider2D&) { ++overlaps; });
    engine::GameObject& other = Other({});
    auto& collider = other.AddComponent<engine::CircleCollider2D>();
    hits.OnContactBegan2D(Contact(other, {1.0f}));
    forwarder.OnContactBegan2D(Contact(other, {1.0f, 2.0f}));
    forwarder.OnOverlapBegan2D(collider);
    EXPECT_EQ(contacts, 2);
    EXPECT_EQ(overlaps, 1);
    // The trigger takes effect when the animators update, so frames must pass before the state is
    // checked.
    test.RunFrames(2);
    for (engine::Animator* animator : animators) EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("Hit"));

    // An overlap counts only with listenToTriggers.
    hits.animators.resize(1);
    // Back to Idle, so that the checks below can tell a new hit from the earlier one.
    animators[0]->Play("Idle");
    hits.OnOverlapBegan2D(collider);
    test.RunFrames(2);
    EXPECT_TRUE(animators[0]->GetCurrentAnimatorStateInfo().IsName("Idle"));
    // The same call is repeated with only this flag changed, which ties the different outcome to
    // it.
    hits.listenToTriggers = true;
    hits.OnOverlapBegan2D(collider);
    test.RunFrames(2);
    EXPECT_TRUE(animators[0]->GetCurrentAnimatorStateInfo().IsName("Hit"));
}

}  // namespace
}  // namespace Fizzmoor::Common
