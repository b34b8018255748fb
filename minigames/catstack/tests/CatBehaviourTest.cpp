/*
 * Exercises one cat from carried to fallen, then landed or walking off, and checks the marker that
 * follows a stack's height. The fixture runs a test engine with an empty scene, and its factory
 * wires up a cat, activates it and steps one frame, so each test starts from a cat already on the
 * move. Tests then call Jump, Land and WalkAway by hand, or let physics contacts act, and step
 * frames before reading what shows up late, such as animator states. Layer names and physics
 * settings are global, so the fixture sets them up and clears them around each test. The marker
 * test stands apart: it runs no frames and sets the landed flags itself.
 */
#include "minigames/catstack/CalculateScore.h"
#include "minigames/catstack/CatBehaviour.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/FixedJoint2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/testing/TestEngine.h"
#include "gameruntime/definitions/ObjectLabel.h"
#include "minigames/common/UfoBehaviour.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace Fizzmoor::CatStack {
namespace {

using Key = Common::ObjectLabel::Key;
// Index that the fixture registers under the name CatBehaviour::kCollisionFreeLayer, and the
// number the tests expect from layer(). It equals CatStackScene::kCollisionFreeLayer.
constexpr int kCollisionFree = 21;

// An animator whose state names the last trigger it took.
std::shared_ptr<engine::AnimatorController> Recorder(std::vector<const char*> triggers) {
    std::vector<engine::AnimatorControllerParameter> parameters;
    // Idle is also the default state passed to Create, so an animator that has taken no trigger
    // reports "Idle".
    std::vector<engine::AnimationClipInfo> clips{{"Idle", 1.0f, 30.0f, true, {}}};
    std::vector<engine::AnimatorStateData> states{{"Idle", "Idle", 1.0f, ""}};
    std::vector<engine::AnimatorStateTransition> transitions;
    // One trigger name serves as parameter, clip, state and transition target alike, which is why
    // State() can be compared directly with a trigger constant.
    for (const char* trigger : triggers) {
        parameters.push_back({trigger, engine::AnimatorControllerParameterType::Trigger});
        clips.push_back({trigger, 1.0f, 30.0f, true, {}});
        states.push_back({trigger, trigger, 1.0f, ""});
        engine::AnimatorStateTransition to{"", trigger, {{engine::AnimatorCondition::Mode::If, trigger, 0.0f}}};
        // Lets a trigger fired again while its own state is current be taken again.
        to.canTransitionToSelf = true;
        transitions.push_back(to);
    }
    return engine::AnimatorController::Create("Recorder", parameters, clips, states, transitions, "Idle");
}

// A dummy event component of one player.
class Reaction : public engine::Component {};

// Handles to one cat's components plus counts of its events. The game object owns the components,
// so the pointers must not be used once it is destroyed; the counts stay readable.
struct Cat {
    CatBehaviour* behaviour = nullptr;
    engine::Rigidbody2D* body = nullptr;
    engine::Animator* animator = nullptr;
    Reaction* p1 = nullptr;
    Reaction* p2 = nullptr;
    int hitStack = 0;
    int hitGround = 0;
};

class CatBehaviourTest : public ::testing::Test {
protected:
    CatBehaviourTest() {
        // Physics settings are static and could carry over from another test, so they are reset
        // before and after each one.
        engine::Physics2D::ResetSettings();
        // The name has to exist before a cat or saucer is moved to that layer, because the
        // behaviour knows the layer by name and the tests by number.
        engine::LayerMask::SetLayerName(kCollisionFree, CatBehaviour::kCollisionFreeLayer);
        engine.LoadScene([](engine::Scene&) {});
    }
    ~CatBehaviourTest() override {
        engine::LayerMask::SetLayerName(kCollisionFree, "");
        engine::Physics2D::ResetSettings();
    }

    static engine::Prefab Saucer(const char* name) {
        return engine::Prefab{name, [](engine::GameObject& root) {
            // Without gravity the saucer does not weigh on the joint while it carries the cat;
            // Jump later changes this scale to make it rise.
            root.AddComponent<engine::Rigidbody2D>().SetGravityScale(0.0f);
            // The joint is left unconnected here. CatBehaviour ties it to the cat's body once it
            // has created the saucer.
            root.AddComponent<engine::FixedJoint2D>();
            auto& animator = root.AddComponent<engine::Animator>();
            animator.SetController(Recorder({Common::UfoBehaviour::kDropTrigger}));
            root.AddComponent<Common::UfoBehaviour>().animator = &animator;
        }};
    }

    // A carried cat at `x`, 5 units up (held at its height until it drops), owned as `owner` says.
    Cat& Make(float x, std::optional<Key> owner, bool withSaucers = true) {
        engine::GameObject& object = engine::GameObject::Create("Cat");
        // Kept inactive while it is put together, so CatBehaviour does not start before its
        // fields, label and listeners are in place.
        object.SetActive(false);
        object.transform().SetPosition({x, 5.0f, 0.0f});
        if (owner) object.AddComponent<Common::ObjectLabel>().AddLabel(*owner);
        // A deque keeps references to its elements valid when more are added at the end, so the
        // returned reference and the pointer held by the listeners survive later calls.
        Cat& cat = cats.emplace_back();
        cat.body = &object.AddComponent<engine::Rigidbody2D>();
        // The frozen height is what holds the cat at 5 with or without a saucer. Jump clears both
        // constraints.
        cat.body->SetConstraints(engine::RigidbodyConstraints2D::FreezePositionY | engine::RigidbodyConstraints2D::FreezeRotation);
        object.AddComponent<engine::BoxCollider2D>().SetSize({1.0f, 0.7f});
        cat.animator = &object.AddComponent<engine::Animator>();
        cat.animator->SetController(Recorder({CatBehaviour::kFalling, CatBehaviour::kLandingOnSafely, CatBehaviour::kLandingFailed}));
        cat.p1 = &object.AddComponent<Reaction>();
        cat.p2 = &object.AddComponent<Reaction>();
        cat.behaviour = &object.AddComponent<CatBehaviour>();
        cat.behaviour->rigidbody2d = cat.body;
        cat.behaviour->animator = cat.animator;
        cat.behaviour->p1Components = {cat.p1};
        cat.behaviour->p2Components = {cat.p2};
        // Without templates an owned cat gets no saucer, which is the case the saucerless jump
        // test needs.
        if (withSaucers) {
            cat.behaviour->p1UfoTemplate = Saucer("Saucer1");
            cat.behaviour->p2UfoTemplate = Saucer("Saucer2");
        }
        Cat* self = &cat;
        cat.behaviour->onHitStack.Add([self] { ++self->hitStack; });
        cat.behaviour->onHitGround.Add([self] { ++self->hitGround; });
        object.SetActive(true);
        // One frame lets the cat pick its direction and speed and fetch its saucer, so tests can
        // read these straight away.
        engine.RunFrames(1);
        return cat;
    }

    static std::string State(const engine::Animator* animator) { return animator->GetCurrentAnimatorStateInfo().name; }

    engine::testing::TestEngine engine;
    std::deque<Cat> cats;
};

// The side of the start decides the direction: -3 is left of the middle, so the cat faces 1 and is
// mirrored to scale -1. Exactly 0 counts with the right side and faces -1.
TEST_F(CatBehaviourTest, ACatWalksTowardsTheMiddleAtASpeedInItsRangeMirroredWhenWalkingRight) {
    struct Case {
        float x;
        int facing;
        float scaleX;
    };
    for (const Case& c : {Case{-3.0f, 1, -1.0f}, Case{0.0f, -1, 1.0f}, Case{2.5f, -1, 1.0f}}) {
        // Repeated so that the range check does not rest on a single speed.
        for (int round = 0; round < 6; ++round) {
            Cat& cat = Make(c.x, std::nullopt);
            EXPECT_EQ(cat.behaviour->facingDirection, c.facing) << "x " << c.x;
            EXPECT_FLOAT_EQ(cat.behaviour->transform().localScale().x, c.scaleX) << "x " << c.x;
            const glm::vec2 v = cat.body->velocity();
            // Multiplying by the direction turns velocity into forward speed: -3.5 with facing -1
            // gives 3.5, inside 2 to 5. A cat walking the wrong way comes out negative and fails.
            EXPECT_GE(v.x * static_cast<float>(c.facing), 2.0f) << "x " << c.x;
            EXPECT_LE(v.x * static_cast<float>(c.facing), 5.0f) << "x " << c.x;
            EXPECT_FLOAT_EQ(v.y, 0.0f);
            // Gone before the next one comes, so the two never touch.
            engine::Destroy(&cat.behaviour->gameObject());
            engine.RunFrames(1);
        }
    }
}

TEST_F(CatBehaviourTest, TheOwnersSaucerCarriesTheCatAndTheOtherPlayersReactionsAreOff) {
    struct Case {
        std::optional<Key> owner;
        const char* saucer;
        bool p1On;
        bool p2On;
    };
    // A label that names no player, such as Red, is treated like no label: no saucer, and the
    // reactions of both players stay on.
    const Case cases[] = {{Key::PlayerOne, "Saucer1", true, false}, {Key::PlayerTwo, "Saucer2", false, true},
                          {Key::Red, nullptr, true, true}, {std::nullopt, nullptr, true, true}};
    for (const Case& c : cases) {
        Cat& cat = Make(-2.0f, c.owner);
        engine::GameObject& object = cat.behaviour->gameObject();
        EXPECT_EQ(cat.p1->enabled(), c.p1On);
        EXPECT_EQ(cat.p2->enabled(), c.p2On);
        auto* joint = object.GetComponentInChildren<engine::FixedJoint2D>();
        if (!c.saucer) {
            EXPECT_EQ(joint, nullptr);
            engine::Destroy(&object);
            continue;
        }
        ASSERT_NE(joint, nullptr);
        EXPECT_EQ(joint->gameObject().name(), c.saucer);
        EXPECT_EQ(joint->connectedBody(), cat.body);
        EXPECT_EQ(joint->transform().parent(), &object.transform());
        // The saucer is the cat's child and hangs 0.7 above it, so with the cat at 5.0 it is
        // expected at 5.7 below.
        EXPECT_NEAR(joint->transform().position().y - object.transform().position().y, 0.7f, 0.01f);
        // Carried: the cat keeps its height and the saucer stays above it.
        engine.RunFrames(30);
        EXPECT_NEAR(object.transform().position().y, 5.0f, 1e-4f);
        EXPECT_NEAR(joint->transform().position().y, 5.7f, 0.02f);
        EXPECT_NEAR(joint->transform().position().x, object.transform().position().x, 0.02f);
        engine::Destroy(&object);
    }
}

TEST_F(CatBehaviourTest, JumpLetsTheSaucerFloatAwayAndTheCatFall) {
    Cat& cat = Make(-2.0f, Key::PlayerOne);
    engine::GameObject& object = cat.behaviour->gameObject();
    // A Ref turns empty when its component is destroyed, so it can still be tested after Jump,
    // where a raw pointer would dangle.
    engine::Ref<engine::FixedJoint2D> joint(object.GetComponentInChildren<engine::FixedJoint2D>());
    ASSERT_TRUE(joint);
    // Taken before Jump, because the joint is the way to the saucer and only the joint is
    // destroyed; the saucer object lives on.
    engine::GameObject& saucer = joint->gameObject();
    engine.RunFrames(10);
    cat.behaviour->Jump();
    EXPECT_TRUE(cat.behaviour->jumped);
    EXPECT_FALSE(joint) << "the joint is destroyed at once";
    auto* saucerBody = saucer.GetComponent<engine::Rigidbody2D>();
    // A negative scale turns gravity round, so the saucer accelerates upwards at half the usual
    // rate.
    EXPECT_FLOAT_EQ(saucerBody->gravityScale(), -0.5f);
    EXPECT_EQ(saucer.layer(), kCollisionFree);
    // The walking speed is dropped, so the cat falls straight down from where it was released.
    EXPECT_EQ(cat.body->velocity(), glm::vec2(0.0f));
    EXPECT_EQ(cat.body->constraints(), engine::RigidbodyConstraints2D::None);
    const float saucerStart = saucer.transform().position().y;
    engine.RunFrames(30);
    EXPECT_EQ(State(saucer.GetComponent<engine::Animator>()), Common::UfoBehaviour::kDropTrigger);
    EXPECT_EQ(State(cat.animator), CatBehaviour::kFalling);
    EXPECT_GT(saucer.transform().position().y, saucerStart + 0.5f) << "the saucer floats up";
    EXPECT_LT(object.transform().position().y, 4.0f) << "the cat falls";

    // A later drop event does not stop a falling cat.
    const glm::vec2 falling = cat.body->velocity();
    // Jump zeroes the velocity, so a repeated call that was not ignored would halt the cat in
    // mid-air.
    cat.behaviour->Jump();
    EXPECT_EQ(cat.body->velocity(), falling);
}

TEST_F(CatBehaviourTest, JumpWithoutASaucerStillFalls) {
    Cat& cat = Make(1.0f, Key::PlayerTwo, false);
    EXPECT_EQ(cat.behaviour->gameObject().GetComponentInChildren<engine::FixedJoint2D>(), nullptr);
    cat.behaviour->Jump();
    engine.RunFrames(30);
    EXPECT_LT(cat.behaviour->transform().position().y, 4.0f);
    EXPECT_EQ(State(cat.animator), CatBehaviour::kFalling);
}

TEST_F(CatBehaviourTest, LandCountsOnlyAfterJumpAndOnce) {
    Cat& cat = Make(-2.0f, Key::PlayerOne);
    cat.behaviour->Land();
    EXPECT_FALSE(cat.behaviour->landed) << "a carried cat cannot land";
    EXPECT_EQ(cat.hitStack, 0);
    cat.behaviour->Jump();
    cat.behaviour->Land();
    cat.behaviour->Land();
    EXPECT_TRUE(cat.behaviour->landed);
    EXPECT_EQ(cat.hitStack, 1);
    // Jump and Land came without a frame between them, so the animator gets two frames to pass
    // through falling and settle in the landing state.
    engine.RunFrames(2);
    EXPECT_EQ(State(cat.animator), CatBehaviour::kLandingOnSafely);
}

TEST_F(CatBehaviourTest, WalkAwayHappensOnceWhateverCameBefore) {
    for (bool landedFirst : {false, true}) {
        Cat& cat = Make(3.0f, Key::PlayerTwo);
        cat.behaviour->Jump();
        if (landedFirst) cat.behaviour->Land();
        // Tips the cat by 0.6 radians, about 34 degrees, to show that WalkAway sets it upright
        // again.
        cat.behaviour->transform().SetRotation(glm::angleAxis(0.6f, glm::vec3(0.0f, 0.0f, 1.0f)));
        cat.behaviour->WalkAway();
        cat.behaviour->WalkAway();
        engine.RunFrames(4);
        EXPECT_EQ(cat.hitGround, 1);
        EXPECT_TRUE(cat.behaviour->walkingAway);
        EXPECT_EQ(cat.behaviour->gameObject().layer(), kCollisionFree);
        EXPECT_NEAR(glm::angle(cat.behaviour->transform().rotation()), 0.0f, 1e-4f);
        const float speed = cat.body->velocity().x * static_cast<float>(cat.behaviour->facingDirection);
        EXPECT_GE(speed, 2.0f);
        EXPECT_LE(speed, 5.0f);
        engine.RunFrames(2);
        EXPECT_EQ(State(cat.animator), CatBehaviour::kLandingFailed);
        engine::Destroy(&cat.behaviour->gameObject());
    }
}

TEST_F(CatBehaviourTest, AWallTurnsTheCatRoundAndThePillowSquashesOnlyOnce) {
    engine::GameObject& wall = engine::GameObject::Create("Wall");
    wall.SetTag(CatBehaviour::kWallTag);
    // The wall's left face is at -0.2 - 0.15 = -0.35. The cat is 1 wide, so it touches when its
    // centre reaches about -0.85, a little over one unit from its start.
    wall.transform().SetPosition({-0.2f, 5.0f, 0.0f});
    wall.AddComponent<engine::BoxCollider2D>().SetSize({0.3f, 3.0f});
    Cat& cat = Make(-2.0f, Key::PlayerOne);
    ASSERT_EQ(cat.behaviour->facingDirection, 1);
    ASSERT_TRUE(engine.RunUntil([&] { return cat.behaviour->facingDirection == -1; }, 120));
    EXPECT_LT(cat.body->velocity().x, -1.9f);
    EXPECT_FLOAT_EQ(cat.behaviour->transform().localScale().x, 1.0f) << "mirrored back to face left";
    engine.RunFrames(20);
    EXPECT_EQ(cat.behaviour->facingDirection, -1) << "the wall behind it does not turn it back";

    // The pillow below: the first touch squashes it, a bounce back onto it does not again.
    engine::GameObject& pillow = engine::GameObject::Create("Pillow");
    pillow.SetTag(CatBehaviour::kTargetTag);
    // Spans x from -5 to 1, wide enough to catch the cat wherever its walk has taken it. The top
    // is at 3.15, so the cat drops about 1.5 before its underside touches.
    pillow.transform().SetPosition({-2.0f, 3.0f, 0.0f});
    pillow.AddComponent<engine::BoxCollider2D>().SetSize({6.0f, 0.3f});
    // The animator sits on a child, so the cat has to look below the tagged object to find it.
    engine::GameObject& cushion = engine::GameObject::Create("Cushion", &pillow);
    auto& squash = cushion.AddComponent<engine::Animator>();
    squash.SetController(Recorder({CatBehaviour::kCollide}));
    cat.behaviour->Jump();
    ASSERT_TRUE(engine.RunUntil([&] { return cat.behaviour->hitPillow; }, 120));
    engine.RunFrames(2);
    EXPECT_EQ(State(&squash), CatBehaviour::kCollide);
    // Back to Idle by hand, so that a second squash would show as a change of state.
    squash.Play("Idle");
    cat.body->SetVelocity({0.0f, 3.0f});
    engine.RunFrames(40);
    EXPECT_EQ(State(&squash), "Idle") << "a second contact does not replay the squash";
}

// Three cats in a container: the marker rides at the highest one that landed.
TEST_F(CatBehaviourTest, TheMarkerRidesAtTheHighestLandedCat) {
    // The cats here have no body and no frame is run, so they stay at the heights given and only
    // UpdateScore moves the marker.
    engine::GameObject& container = engine::GameObject::Create("Cats");
    std::vector<CatBehaviour*> inside;
    for (float y : {1.5f, 2.5f, 3.5f}) {
        engine::GameObject& object = engine::GameObject::Create("Cat", &container);
        object.transform().SetPosition({0.0f, y, 0.0f});
        inside.push_back(&object.AddComponent<CatBehaviour>());
    }
    engine::GameObject& outside = engine::GameObject::Create("Stray");
    outside.transform().SetPosition({0.0f, 9.0f, 0.0f});
    // Landed and higher than the rest, but outside the container, so it must never raise the
    // marker to 9.
    outside.AddComponent<CatBehaviour>().landed = true;
    engine::GameObject& marker = engine::GameObject::Create("Marker");
    // Starts at 6 so that the drop to 0 is visible. Only y may change; x and z keep their values.
    marker.transform().SetPosition({2.0f, 6.0f, -1.0f});
    auto& score = marker.AddComponent<CalculateScore>();
    score.catsContainer = &container;

    score.UpdateScore(nullptr);
    EXPECT_EQ(marker.transform().position(), glm::vec3(2.0f, 0.0f, -1.0f)) << "no cat landed";
    // The cats at 1.5 and 2.5 have landed and the one at 3.5 has not, so the marker goes to 2.5.
    inside[0]->landed = true;
    inside[1]->landed = true;
    score.UpdateScore(nullptr);
    EXPECT_EQ(marker.transform().position(), glm::vec3(2.0f, 2.5f, -1.0f));
    inside[1]->gameObject().SetActive(false);
    score.UpdateScore(nullptr);
    EXPECT_FLOAT_EQ(marker.transform().position().y, 1.5f) << "a cat no longer shown does not count";
    for (CatBehaviour* cat : inside) cat->transform().SetPosition({0.0f, -1.0f, 0.0f});
    score.UpdateScore(nullptr);
    EXPECT_FLOAT_EQ(marker.transform().position().y, 0.0f) << "landed cats below 0 give 0";
    score.catsContainer = nullptr;
    score.UpdateScore(nullptr);
    EXPECT_FLOAT_EQ(marker.transform().position().y, 0.0f);
}

}  // namespace
}  // namespace Fizzmoor::CatStack
