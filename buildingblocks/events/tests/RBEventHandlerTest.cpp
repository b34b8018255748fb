/*
 * Drives event handlers through a real channel in a test engine and checks the effect of each
 * reaction type, the log and handledCount. A typical test creates a handler, sets its fields, runs
 * one frame so that it starts listening, then publishes a record and looks at the scene. Without a
 * reaction delay the effect shows as soon as Publish returns; physics and object destruction need
 * further frames. Handlers in one test share the channel, so a published record reaches all of
 * them and their accepted ids decide who reacts. The later tests cover scoring, joints and water
 * waves, which need more of the scene built first.
 */
#include "buildingblocks/events/RBEventHandler.h"

#include "bodytracking/motion/CrazyMotionDetector.h"
#include "buildingblocks/events/IWaterManualTrigger.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/physics2d/FixedJoint2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/testing/TestEngine.h"
#include "gameruntime/scores/BazaarPartyScoreController.h"
#include "gameruntime/sessions/BazaarPartyGameSessionController.h"
#include "gameruntime/sessions/PointsScoreController.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Fizzmoor::Common {
namespace {

using OKey = ObjectLabel::Key;
// Fixed step for the timing tests: 30 frames are half a second, 60 are one second.
constexpr double kRBEventHandlerFrame = 1.0 / 60.0;

// Shared base: one engine with an empty scene, loaded in the constructor so that objects can be
// created at once, and one channel that the handlers made by Handler() listen to.
class HandlerTest : public ::testing::Test {
protected:
    HandlerTest() { test.LoadScene([](engine::Scene&) {}); }

    // The fields are set after AddComponent on an active object, so whatever the handler does on
    // activation has already run with the defaults. Tests that depend on that step build the
    // object inactive instead. Run a frame before publishing, or the handler is not listening yet.
    RBEventHandler& Handler(ReactionType reaction, std::vector<std::string> accepted = {"Hit"}) {
        auto& handler = engine::GameObject::Create("Handler").AddComponent<RBEventHandler>();
        handler.gameEventChannel = channel;
        handler.reactionType = reaction;
        handler.acceptedEvents = std::move(accepted);
        return handler;
    }

    // Builds a bare record with a fixed sender id and no contact, labels or motion result. Tests
    // add the payload their reaction reads, and overwrite the sender id where it matters.
    std::shared_ptr<RBEvent> Event(const std::string& id) {
        auto e = std::make_shared<RBEvent>(id);
        e->senderId = 1;
        return e;
    }

    engine::testing::TestEngine test;
    std::shared_ptr<RBGameEventChannel> channel = std::make_shared<RBGameEventChannel>();
};

TEST_F(HandlerTest, AGameStateHandlerReactsToTheEndEventWithItsListReplaced) {
    RBEventHandler& handler = Handler(ReactionType::Custom, {"Hit", "Miss"});
    handler.triggerIsGameState = true;
    handler.gameStateEventTrigger = GameStateEvent::OnGameEnding;
    // Created again with the settings in place, as a scene load would.
    engine::GameObject& object = engine::GameObject::Create("EndHandler");
    // Keeping the object inactive holds back the handler's activation until its fields are set.
    // The list is then replaced inside SetActive(true), which is why the log and the list can be
    // checked before any frame has run.
    object.SetActive(false);
    auto& ending = object.AddComponent<RBEventHandler>();
    ending.gameEventChannel = channel;
    ending.reactionType = ReactionType::Custom;
    ending.acceptedEvents = {"Hit", "Miss"};
    ending.triggerIsGameState = true;
    ending.gameStateEventTrigger = GameStateEvent::OnGameEnding;
    object.SetActive(true);
    EXPECT_TRUE(test.log().Contains("Using game state event as trigger, but accepted events is not empty: Hit, Miss"));
    EXPECT_EQ(ending.acceptedEvents, std::vector<std::string>{"OnGameEnding"});
    std::vector<std::string> got;
    ending.customResponse.Add([&got](const std::shared_ptr<RBEvent>& e) { got.push_back(e->eventId); });
    test.RunFrames(1);
    // The core's end: published while open, closed right after.
    channel->PublishNew("Hit");
    channel->PublishNew("OnGameEnding");
    channel->isReady = false;
    // "Hit" was in the list that got replaced, so it is neither reacted to nor counted. The end
    // event is handled during its own publish, so closing the channel afterwards comes too late to
    // stop it.
    EXPECT_EQ(got, std::vector<std::string>{"OnGameEnding"});
    EXPECT_EQ(ending.handledCount.Value(), 1);
    (void)handler;
}

// Timeline in seconds: events arrive at 0 and 0.5, and their reactions run at 1.0 and 1.5. The
// cooldown of 2 starts with a reaction, not with an arrival, or the event at 0.5 would have been
// dropped. It is tested when an event arrives, so the second reaction still runs at 1.5 although
// the cooldown began at 1.0.
TEST_F(HandlerTest, TwoEventsWithinTheDelayBothReactAndTheCooldownThenDropsEvents) {
    RBEventHandler& handler = Handler(ReactionType::Custom);
    handler.reactionDelay = 1.0f;
    handler.cooldown = 2.0f;
    std::vector<double> reactedAt;
    handler.customResponse.Add([&reactedAt](const std::shared_ptr<RBEvent>&) { reactedAt.push_back(engine::Time::time()); });
    test.RunFrames(1);
    const double start = engine::Time::time();
    channel->Publish(Event("Hit"));
    test.RunFrames(30, kRBEventHandlerFrame);
    channel->Publish(Event("Hit"));
    test.RunFrames(30, kRBEventHandlerFrame);
    ASSERT_EQ(reactedAt.size(), 1u);
    // The tolerance of 0.02 is a little more than one frame (about 0.0167), because a delay can
    // only end on a frame boundary.
    EXPECT_NEAR(reactedAt[0] - start, 1.0, 0.02);
    channel->Publish(Event("Hit"));  // cooling down: dropped, not queued
    channel->isReady = false;        // the second reaction still completes on a closed bus
    test.RunFrames(60, kRBEventHandlerFrame);
    ASSERT_EQ(reactedAt.size(), 2u);
    EXPECT_NEAR(reactedAt[1] - start, 1.5, 0.02);
    channel->isReady = true;
    // 200 frames are about 3.3 seconds, longer than the cooldown. Had the dropped third event been
    // queued, its reaction would appear here and the count would be 3.
    test.RunFrames(200, kRBEventHandlerFrame);
    EXPECT_EQ(handler.handledCount.Value(), 2);
}

TEST_F(HandlerTest, TheGateAndTheFiltersDropEvents) {
    RBEventHandler& handler = Handler(ReactionType::Custom);
    handler.shouldMatchSender = true;
    int reactions = 0;
    handler.customResponse.Add([&reactions](const std::shared_ptr<RBEvent>&) { ++reactions; });
    test.RunFrames(1);
    auto own = Event("Hit");
    // With shouldMatchSender set, the sender id has to equal the instance id of the handler's own
    // object; the id one higher stands for a different sender.
    own->senderId = handler.gameObject().instanceId();
    auto other = Event("Hit");
    other->senderId = handler.gameObject().instanceId() + 1;
    // None of the next four publishes may react: a foreign sender, an id that is not accepted, a
    // disabled handler, a closed channel. The last publish sends the same `own` record again with
    // everything open, which shows that the state blocked it before and not its contents.
    channel->Publish(other);
    channel->Publish(Event("Miss"));
    handler.SetEnabled(false);
    channel->Publish(own);
    handler.SetEnabled(true);
    channel->isReady = false;
    channel->Publish(own);
    channel->isReady = true;
    EXPECT_EQ(reactions, 0);
    channel->Publish(own);
    EXPECT_EQ(reactions, 1);
}

TEST_F(HandlerTest, AnimatorParametersStepToggleAndSet) {
    engine::GameObject& puppet = engine::GameObject::Create("Puppet");
    auto& animator = puppet.AddComponent<engine::Animator>();
    // The parameters are declared without default values and start at 0 and false, which the
    // expected sequences below rely on.
    animator.SetController(engine::AnimatorController::FromJson(std::string_view(R"({"name": "p", "states": [{"name": "Idle"}],
        "parameters": [{"name": "level", "type": "Int"}, {"name": "speed", "type": "Float"},
                       {"name": "Show", "type": "Bool"}]})")));
    RBEventHandler& ints = Handler(ReactionType::UpdateAnimationState);
    ints.animator = &animator;
    ints.animationParamName = "level";
    ints.animationTriggerType = AnimationTriggerType::SetInt;
    ints.intValue = 2;
    ints.shouldIncrease = true;
    RBEventHandler& floats = Handler(ReactionType::UpdateAnimationState);
    floats.animator = &animator;
    floats.animationParamName = "speed";
    floats.animationTriggerType = AnimationTriggerType::SetFloat;
    floats.floatValue = 0.5f;
    RBEventHandler& bools = Handler(ReactionType::UpdateAnimationState);
    bools.animator = &animator;
    bools.animationParamName = "Show";
    bools.animationTriggerType = AnimationTriggerType::SetBool;
    bools.shouldToggle = true;
    // This handler gets no animator, so it logs an error for each of the three events while the
    // others carry on.
    RBEventHandler& missing = Handler(ReactionType::UpdateAnimationState);
    test.RunFrames(1);
    std::vector<int> levels;
    std::vector<bool> shows;
    for (int i = 0; i < 3; ++i) {
        channel->Publish(Event("Hit"));
        levels.push_back(animator.GetInteger("level"));
        shows.push_back(animator.GetBool("Show"));
    }
    // Three events with a step of 2 take the level from 0 to 2, 4 and 6, and the toggle flips Show
    // from false to true, false, true. The speed would end at 1.5 if it were added up in the same
    // way.
    EXPECT_EQ(levels, (std::vector<int>{2, 4, 6}));
    EXPECT_EQ(shows, (std::vector<bool>{true, false, true}));
    EXPECT_FLOAT_EQ(animator.GetFloat("speed"), 0.5f) << "set, not added";
    EXPECT_EQ(test.log().Count(engine::LogLevel::Error, "Animator is not found."), 3);
    EXPECT_EQ(missing.handledCount.Value(), 0) << "a skipped reaction is not counted";
}

TEST_F(HandlerTest, ShakingEnergyScalesThePush) {
    struct Case {
        float energy;
        float factor;
        bool pushes;
    };
    // The energy is the factor on the push, limited to the range 0 to 0.5. 3.0 is cut to 0.5 and
    // gives a velocity of (5, 2); 0.2 is used as it is and gives (2, 0.8); -1 becomes 0, so
    // nothing is pushed and the reaction is not counted.
    for (const Case c : {Case{3.0f, 0.5f, true}, Case{0.2f, 0.2f, true}, Case{-1.0f, 0.0f, false}}) {
        SCOPED_TRACE(c.energy);
        engine::GameObject& crate = engine::GameObject::Create("Crate");
        auto& body = crate.AddComponent<engine::Rigidbody2D>();
        // Without gravity the push is the only thing that changes the velocity, so it can be
        // compared directly.
        body.SetGravityScale(0.0f);
        RBEventHandler& handler = Handler(ReactionType::MoveObject);
        handler.moveTarget = &crate;
        handler.moveForce = {10.0f, 4.0f, 0.0f};
        handler.applyCrazyMotionEnergy = true;
        test.RunFrames(1);
        auto e = Event("Hit");
        e->type = TriggerType::CrazyMotion;
        // The energy under test goes into the second field of the detection and the first stays 0.
        // A handler that read the first field would not push at all.
        e->mostRecentCrazyMotionDetection = std::make_shared<const Lumo::TimedItem<Lumo::CrazyMotionDetection>>(
            Lumo::CrazyMotionDetection{0.0f, c.energy, 0, 0}, 0.0);
        channel->Publish(e);
        test.RunFrames(2);
        // A 1 kg body: the velocity is the impulse.
        EXPECT_NEAR(body.velocity().x, 10.0f * c.factor, 1e-3f);
        EXPECT_NEAR(body.velocity().y, 4.0f * c.factor, 1e-3f);
        EXPECT_EQ(handler.handledCount.Value(), c.pushes ? 1 : 0);
        // Both objects must be gone before the next case, since the old handler listens on the
        // same channel and would react to the next event too. The extra frame lets the destruction
        // take effect.
        engine::Destroy(&crate);
        engine::Destroy(&handler.gameObject());
        test.RunFrames(1);
    }
}

TEST_F(HandlerTest, TranslateMovesAlongTheTargetsOwnAxesAndAMissingTargetIsLogged) {
    engine::GameObject& crate = engine::GameObject::Create("Crate");
    // Turned by 90 degrees about z, the crate's own x axis points along world y. A distance of (1,
    // 0, 0) therefore moves it to (0, 1, 0); a move along world axes would end at (1, 0, 0).
    crate.transform().SetEulerAngles({0, 0, 90});
    RBEventHandler& handler = Handler(ReactionType::MoveObject);
    handler.moveTarget = &crate;
    handler.moveType = MoveType::Translate;
    handler.translateDistance = {1, 0, 0};
    // No target is set here, so the same event makes this handler log and skip, and a skipped move
    // is not counted.
    RBEventHandler& lost = Handler(ReactionType::MoveObject);
    test.RunFrames(1);
    channel->Publish(Event("Hit"));
    EXPECT_NEAR(crate.transform().position().x, 0.0f, 1e-5f);
    EXPECT_NEAR(crate.transform().position().y, 1.0f, 1e-5f);
    EXPECT_TRUE(test.log().Contains("Move target is not set"));
    EXPECT_EQ(lost.handledCount.Value(), 0);
}

TEST_F(HandlerTest, DestroyRemovesItselfOrItsTarget) {
    engine::GameObject& target = engine::GameObject::Create("Target");
    RBEventHandler& other = Handler(ReactionType::DestroyObject);
    other.destroySelf = false;
    other.destroyTarget = &target;
    // destroySelf is left at its default, so this handler also shows that removing its own object
    // is the default behaviour. Its separate id keeps it alive through the first event.
    RBEventHandler& self = Handler(ReactionType::DestroyObject, {"Pop"});
    // A Ref turns false once its object is destroyed, so it can still be asked afterwards; a plain
    // pointer would dangle.
    engine::Ref<engine::GameObject> selfObject = &self.gameObject();
    engine::Ref<engine::GameObject> targetObject = &target;
    test.RunFrames(1);
    channel->Publish(Event("Hit"));
    test.RunFrames(1);
    EXPECT_FALSE(targetObject);
    EXPECT_TRUE(selfObject);
    channel->Publish(Event("Pop"));
    test.RunFrames(1);
    EXPECT_FALSE(selfObject);
}

TEST_F(HandlerTest, SpawnPlacesTheTemplateWhereItsTypeSays) {
    // The template has a rotation of its own, 30 degrees, so the checks can tell whether a spawn
    // kept it or took the 45 degrees of the anchor.
    const engine::Prefab star{"Star", [](engine::GameObject& root) { root.transform().SetEulerAngles({0, 0, 30}); }};
    engine::GameObject& anchor = engine::GameObject::Create("Anchor");
    anchor.transform().SetPosition({2, 3, 0});
    anchor.transform().SetEulerAngles({0, 0, 45});

    // Each of the four handlers accepts a different id, so one publish exercises exactly one way
    // of placing the object.
    RBEventHandler& absolute = Handler(ReactionType::SpawnObject, {"Abs"});
    absolute.spawnTemplate = star;
    absolute.position = {1, 2, 3};
    RBEventHandler& random = Handler(ReactionType::SpawnObject, {"Rand"});
    random.spawnTemplate = star;
    random.spawnType = SpawnType::RandomPosition;
    random.minPosition = {-1, 5, 0};
    random.maxPosition = {1, 6, 0};
    RBEventHandler& relative = Handler(ReactionType::SpawnObject, {"Rel"});
    relative.spawnTemplate = star;
    relative.spawnType = SpawnType::RelativePosition;
    relative.referenceObject = &anchor;
    relative.offset = {0, 1, 0};
    relative.useReferenceObjectRotation = true;
    RBEventHandler& contact = Handler(ReactionType::SpawnObject, {"Hit"});
    contact.spawnTemplate = star;
    contact.spawnType = SpawnType::CollisionPoint;
    // The long cooldown makes a wrongly started one visible: if the failed attempt without a
    // contact started it, the valid contact event that follows would be dropped.
    contact.cooldown = 5.0f;
    // The template has no rigid body, so the handler has to add one before it can apply the
    // initial force.
    contact.hasInitialForce = true;
    contact.force = {0, 3, 0};
    test.RunFrames(1);

    channel->Publish(Event("Abs"));
    ASSERT_TRUE(absolute.lastSpawnedObject());
    EXPECT_EQ(absolute.lastSpawnedObject()->transform().position(), glm::vec3(1, 2, 3));
    EXPECT_NEAR(absolute.lastSpawnedObject()->transform().eulerAngles().z, 30.0f, 1e-3f) << "the template's rotation";
    // The position is drawn anew for each event, so several draws are checked against the bounds.
    // The y range from 5 to 6 excludes 0, so an object left at the origin would fail.
    for (int i = 0; i < 20; ++i) {
        channel->Publish(Event("Rand"));
        const glm::vec3 at = random.lastSpawnedObject()->transform().position();
        EXPECT_TRUE(at.x >= -1 && at.x <= 1 && at.y >= 5 && at.y <= 6) << at.x << "," << at.y;
    }
    channel->Publish(Event("Rel"));
    // The offset is added along world axes: (2, 3, 0) plus (0, 1, 0) is (2, 4, 0). Turned with the
    // anchor's 45 degrees it would land near (1.29, 3.71). Only the rotation follows the anchor,
    // and it replaces the template's 30 degrees instead of adding to them.
    EXPECT_EQ(relative.lastSpawnedObject()->transform().position(), glm::vec3(2, 4, 0));
    EXPECT_NEAR(relative.lastSpawnedObject()->transform().eulerAngles().z, 45.0f, 1e-3f);

    channel->Publish(Event("Hit"));  // no contact record
    EXPECT_FALSE(contact.lastSpawnedObject());
    EXPECT_FLOAT_EQ(contact.remainingCooldown, 0.0f) << "neither spawns nor starts the cooldown";
    auto hit = Event("Hit");
    hit->collisionMetadata.emplace();
    // The first pair is the contact point. It has no depth, so the object spawns at z 0.
    hit->collisionMetadata->contacts.push_back({{4.0f, 1.5f}, {0, 1}, 1.0f, 0, 0});
    channel->Publish(hit);
    ASSERT_TRUE(contact.lastSpawnedObject());
    EXPECT_EQ(contact.lastSpawnedObject()->transform().position(), glm::vec3(4.0f, 1.5f, 0.0f));
    ASSERT_NE(contact.lastSpawnedObject()->GetComponent<engine::Rigidbody2D>(), nullptr) << "given a body to push";
    EXPECT_EQ(contact.handledCount.Value(), 1);
    EXPECT_EQ(contact.lastSpawnedObject()->scene(), contact.gameObject().scene());
}

TEST_F(HandlerTest, AMissingSpawnTemplateIsRefusedWithTheObjectNamed) {
    RBEventHandler& handler = Handler(ReactionType::SpawnObject);
    // The name is set after the handler was added, so the message has to look it up when the error
    // is logged.
    handler.gameObject().SetName("Cannon");
    test.RunFrames(1);
    channel->Publish(Event("Hit"));
    EXPECT_TRUE(test.log().Contains("the spawn template on Cannon is missing; nothing spawned"));
    EXPECT_EQ(handler.handledCount.Value(), 0);
}

TEST_F(HandlerTest, ACustomReactionWithNothingBoundIsLoggedOnceWithTheObject) {
    RBEventHandler& handler = Handler(ReactionType::Custom);
    handler.gameObject().SetName("Relay");
    test.RunFrames(1);
    // Two events reach the handler but only one error may appear, so a frequent event cannot flood
    // the log.
    channel->Publish(Event("Hit"));
    channel->Publish(Event("Hit"));
    EXPECT_EQ(test.log().Count(engine::LogLevel::Error, "the custom reaction on Relay has no response bound"), 1);
}

TEST_F(HandlerTest, NegativeDelaysAndCooldownsAndAMissingChannelAreRefused) {
    engine::GameObject& object = engine::GameObject::Create("Sloppy");
    // The object stays inactive until the negative values are in place, so that the handler's
    // checks see them instead of the defaults. No channel is assigned either, and all three
    // problems must be reported in one start, each naming the object.
    object.SetActive(false);
    auto& handler = object.AddComponent<RBEventHandler>();
    handler.reactionDelay = -1.0f;
    handler.cooldown = -3.0f;
    object.SetActive(true);
    test.RunFrames(1);
    EXPECT_TRUE(test.log().Contains("negative reaction delay -1 on Sloppy refused"));
    EXPECT_TRUE(test.log().Contains("negative cooldown -3 on Sloppy refused"));
    EXPECT_TRUE(test.log().Contains("no event channel on Sloppy"));
    EXPECT_FLOAT_EQ(handler.reactionDelay, 0.0f);
}

// Adds a session with a left side for player one and a right side for player two, each with a
// score controller and, on a child object, a points controller.
class ScoreHandlerTest : public HandlerTest {
protected:
    void SetUp() override {
        engine::GameObject& session = engine::GameObject::Create("SessionController");
        // The session is inactive while it is wired up, and so are the children created under it.
        // Nothing in the tree activates before the references between the controllers are set.
        session.SetActive(false);
        auto& controller = session.AddComponent<BazaarPartyGameSessionController>();
        for (int side = 0; side < 2; ++side) {
            engine::GameObject& sideObject = engine::GameObject::Create(side == 0 ? "Left" : "Right", &session);
            auto& score = sideObject.AddComponent<BazaarPartyScoreController>();
            (side == 0 ? controller.leftScoreController : controller.rightScoreController) = &score;
            auto& points = engine::GameObject::Create("Points", &sideObject).AddComponent<PointsScoreController>();
            points.player = side == 0 ? Agent::PlayerOne : Agent::PlayerTwo;
            points.scoreController = &score;
            // Ten levels, one for each point label: First gives 10, Third 30 and Tenth 100.
            points.pointLevels = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
            // The local reference `points` hides the member array of the same name, hence the
            // explicit `this`.
            this->points[side] = &points;
        }
        session.SetActive(true);
        test.RunFrames(1);
    }

    PointsScoreController* points[2] = {};
};

TEST_F(ScoreHandlerTest, ScoresFollowTheLabelRules) {
    struct Case {
        const char* name;
        std::vector<OKey> emitter;
        std::vector<OKey> incoming;
        bool useIncoming;
        // When set, this amount is scored instead of a point level, so the record needs a player
        // label only.
        std::optional<int> customDelta;
        int one, two;
        const char* warning;
    };
    // The emitter's labels decide unless useIncoming is set. With both players present, player one
    // scores. Among several point labels the first in the list counts, so Tenth before Second
    // gives 100. The "no labels" case does carry an incoming PlayerOne, to show that incoming
    // labels are not a fallback when the emitter has none.
    const Case cases[] = {
        {"player two, third level", {OKey::PlayerTwo, OKey::Third}, {}, false, {}, 0, 30, nullptr},
        {"both players: player one", {OKey::PlayerOne, OKey::PlayerTwo, OKey::First}, {}, false, {}, 10, 0, nullptr},
        {"the first point level counts", {OKey::PlayerOne, OKey::Tenth, OKey::Second}, {}, false, {}, 100, 0, nullptr},
        {"incoming labels", {OKey::PlayerOne, OKey::First}, {OKey::PlayerTwo, OKey::Fifth}, true, {}, 0, 50, nullptr},
        {"custom delta", {OKey::PlayerTwo}, {}, false, 7, 0, 7, nullptr},
        {"no labels", {}, {OKey::PlayerOne}, false, {}, 0, 0, "No object labels found. Cannot update score."},
        {"no player", {OKey::Ball, OKey::First}, {}, false, {}, 0, 0,
         "No player object label found. Cannot update score."},
        {"no point level", {OKey::PlayerOne, OKey::Ball}, {}, false, {}, 0, 0, "No point level label found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        points[0]->SetPoints(0);
        points[1]->SetPoints(0);
        // Earlier cases leave warnings behind; clearing the log makes the count of 1 below refer
        // to this case alone.
        test.log().Clear();
        RBEventHandler& handler = Handler(ReactionType::UpdatePlayerScore);
        handler.useIncomingCollisionObjectLabels = c.useIncoming;
        handler.useCustomPointDelta = c.customDelta.has_value();
        handler.customPointDelta = c.customDelta.value_or(0);
        test.RunFrames(1);
        auto e = Event("Hit");
        e->emitterObjectLabels = c.emitter;
        e->incomingColliderObjectLabels = c.incoming;
        channel->Publish(e);
        EXPECT_EQ(points[0]->score->value(), c.one);
        EXPECT_EQ(points[1]->score->value(), c.two);
        if (c.warning) EXPECT_EQ(test.log().Count(engine::LogLevel::Warning, c.warning), 1);
        EXPECT_EQ(handler.handledCount.Value(), 1) << "counted even when the score steps end early";
        // A handler left over from the first case would also score the second case's event, and
        // player one would get 20 instead of 10.
        engine::Destroy(&handler.gameObject());
        test.RunFrames(1);
    }
}

TEST_F(HandlerTest, ScoringWithoutASessionControllerOrPointsControllerIsLogged) {
    RBEventHandler& handler = Handler(ReactionType::UpdatePlayerScore);
    test.RunFrames(1);
    auto e = Event("Hit");
    // The labels name a valid player and level, so the reaction gets past the label checks and
    // fails only when it looks for the session.
    e->emitterObjectLabels = {OKey::PlayerOne, OKey::First};
    channel->Publish(e);
    EXPECT_TRUE(test.log().Contains("No session controller found in scene. Cannot update score."));
    // The session appears after the handler has started, and the second event already gets past
    // the missing-session error, so the lookup happens at reaction time. This session has score
    // controllers but no points controllers, which leads to the second message.
    engine::GameObject& session = engine::GameObject::Create("SessionController");
    session.SetActive(false);
    auto& controller = session.AddComponent<BazaarPartyGameSessionController>();
    controller.leftScoreController = &engine::GameObject::Create("Left", &session).AddComponent<BazaarPartyScoreController>();
    controller.rightScoreController = &engine::GameObject::Create("Right", &session).AddComponent<BazaarPartyScoreController>();
    session.SetActive(true);
    e->emitterObjectLabels = {OKey::PlayerTwo, OKey::First};
    channel->Publish(e);
    EXPECT_TRUE(test.log().Contains("Could not find point score controller for player 2. Cannot update score."));
    EXPECT_EQ(handler.handledCount.Value(), 2);
}

TEST_F(HandlerTest, AFixedJointNeedsTheFlooredImpulseSumToReachTheThreshold) {
    struct Case {
        std::vector<float> impulses;
        bool joins;
    };
    // 2.7 and 3.9 add up to 6.6 and reach the threshold of 5, although neither does so alone. 2.7
    // and 2.2 make 4.9, just short of it, so no joint is made.
    for (const Case& c : {Case{{2.7f, 3.9f}, true}, Case{{2.7f, 2.2f}, false}}) {
        SCOPED_TRACE(c.impulses[1]);
        engine::GameObject& sticky = engine::GameObject::Create("Sticky");
        auto& own = sticky.AddComponent<engine::Rigidbody2D>();
        auto& handler = sticky.AddComponent<RBEventHandler>();
        handler.gameEventChannel = channel;
        handler.reactionType = ReactionType::CreateFixedJoint;
        handler.acceptedEvents = {"Hit"};
        handler.thresholdToCreateJoint = 5.0f;
        engine::GameObject& ball = engine::GameObject::Create("Ball");
        // Moving the ball away from the origin makes the two anchors differ. The contact at (1,
        // 0.5) is (1, 0.5) seen from the sticky object at the origin, but (-2, 0.5) seen from the
        // ball at (3, 0).
        ball.transform().SetPosition({3, 0, 0});
        auto& other = ball.AddComponent<engine::Rigidbody2D>();
        test.RunFrames(1);
        auto e = Event("Hit");
        e->collisionMetadata.emplace();
        for (float impulse : c.impulses) e->collisionMetadata->contacts.push_back({{1.0f, 0.5f}, {1, 0}, impulse, 0, 0});
        e->collisionOwnBody = &own;
        e->collisionOtherBody = &other;
        e->collisionOtherObject = &ball;
        channel->Publish(e);
        auto* joint = sticky.GetComponent<engine::FixedJoint2D>();
        EXPECT_EQ(joint != nullptr, c.joins);
        if (joint) {
            EXPECT_EQ(joint->connectedBody(), &other);
            // The automatic setting must be off, because with it on the joint computes the
            // connected anchor itself and the one taken from the contact would be lost.
            EXPECT_FALSE(joint->autoConfigureConnectedAnchor());
            EXPECT_NEAR(joint->anchor().x, 1.0f, 1e-5f);
            EXPECT_NEAR(joint->connectedAnchor().x, -2.0f, 1e-5f);
            EXPECT_NEAR(joint->connectedAnchor().y, 0.5f, 1e-5f);
        }
        // Counted in both cases: an impact that is too weak still counts as handled.
        EXPECT_EQ(handler.handledCount.Value(), 1);
        engine::Destroy(&sticky);
        engine::Destroy(&ball);
        test.RunFrames(1);
    }
}

TEST_F(HandlerTest, AJointForAnEventWithoutContactOrWithGoneBodiesIsLoggedNotMade) {
    RBEventHandler& handler = Handler(ReactionType::CreateFixedJoint);
    // The delay leaves time to destroy the ball between the publish and the reaction. Both events
    // wait at once: the first has no contact record, the second has one but loses its bodies.
    handler.reactionDelay = 0.5f;
    engine::GameObject& ball = engine::GameObject::Create("Ball");
    auto& body = ball.AddComponent<engine::Rigidbody2D>();
    test.RunFrames(1);
    channel->Publish(Event("Hit"));
    auto e = Event("Hit");
    e->collisionMetadata.emplace();
    e->collisionMetadata->contacts.push_back({{0, 0}, {1, 0}, 9.0f, 0, 0});
    e->collisionOwnBody = &body;
    e->collisionOtherObject = &ball;
    channel->Publish(e);
    engine::Destroy(&ball);  // gone before the delayed reaction runs
    // 60 frames are one second, enough for both delays of 0.5 to run out. The contact data in the
    // record outlives the ball, so the reaction has to check the bodies again before it makes a
    // joint.
    test.RunFrames(60, kRBEventHandlerFrame);
    EXPECT_TRUE(test.log().Contains("No collision metadata provided for RBEvent Hit. Not a collision event?"));
    EXPECT_TRUE(test.log().Contains("the bodies of event Hit are gone"));
    EXPECT_EQ(handler.handledCount.Value(), 2);
}

// Takes the place of a water surface and records each ripple request, so the test can check both
// the position and whether a disturbance factor was passed.
class RecordingWater : public IWaterManualTrigger {
public:
    void GenerateRipple(glm::vec2 position, std::optional<float> disturbanceFactor) override {
        ripples.push_back(position);
        factors.push_back(disturbanceFactor);
    }
    std::vector<glm::vec2> ripples;
    std::vector<std::optional<float>> factors;
};

TEST_F(HandlerTest, AWaveStartsAtItsPositionWithTheSurfacesOwnDisturbance) {
    auto& water = engine::GameObject::Create("Water").AddComponent<RecordingWater>();
    engine::GameObject& spot = engine::GameObject::Create("Spot");
    spot.transform().SetPosition({-2, 1, 0});
    RBEventHandler& handler = Handler(ReactionType::CreateWaveAtPosition);
    handler.waterManualTrigger = &water;
    handler.waterWavePosition = &spot;
    // This handler lacks the water and the next one lacks the position. Both receive the same
    // event as the complete one, yet only one ripple may result.
    RBEventHandler& blind = Handler(ReactionType::CreateWaveAtPosition);
    RBEventHandler& noSpot = Handler(ReactionType::CreateWaveAtPosition);
    noSpot.waterManualTrigger = &water;
    test.RunFrames(1);
    channel->Publish(Event("Hit"));
    ASSERT_EQ(water.ripples.size(), 1u);
    EXPECT_EQ(water.ripples[0], glm::vec2(-2, 1));
    // An empty factor leaves the strength of the wave to the surface; the handler passes no value
    // of its own.
    EXPECT_FALSE(water.factors[0]);
    EXPECT_TRUE(test.log().Contains("No reference set for waterManualTrigger"));
    EXPECT_TRUE(test.log().Contains("No reference set for waterWavePosition"));
    // Unlike a move or a spawn with a missing reference, a wave that could not be made still
    // counts as handled.
    EXPECT_EQ(blind.handledCount.Value(), 1);
    EXPECT_EQ(noSpot.handledCount.Value(), 1);
}

TEST(HandlerValidationTest, AcceptedEventsMustNotNameGameStateEvents) {
    EXPECT_TRUE(RBEventHandler::ValidateAcceptedEvents({"Hit", "Miss"}));
    EXPECT_TRUE(RBEventHandler::ValidateAcceptedEvents({}));
    // One game state name is enough to reject the whole list, even next to a valid id, while an
    // empty list passes. The check is static and needs neither an engine nor a handler.
    EXPECT_FALSE(RBEventHandler::ValidateAcceptedEvents({"Hit", "OnGameCountingDown"}));
}

}  // namespace
}  // namespace Fizzmoor::Common
