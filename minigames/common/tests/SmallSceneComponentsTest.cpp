/*
 * Exercises nine small components, each in a scene that starts out empty. Most tests build the
 * objects they need, call a method or let physics bring about a contact, run frames and read the
 * changed state. Small feedback classes stand in for real effects: one counts how often it is
 * played and one removes its owner. Where a component reads its settings at startup, its object is
 * built inactive and switched on only after the wiring.
 */
#include "minigames/common/CollisionRotator.h"
#include "minigames/common/DestroyAllPucks.h"
#include "minigames/common/FlipFlopDriver.h"
#include "minigames/common/Puck.h"
#include "minigames/common/RobotBehaviour.h"
#include "minigames/common/TempDisable.h"
#include "minigames/common/UfoBehaviour.h"
#include "minigames/common/WaterSplashTrigger.h"
#include "minigames/common/WeightGain.h"

#include "buildingblocks/posefollowers/PoseNodeFollower.h"
#include "engine/anim/Animator.h"
#include "engine/anim/FeedbackPlayer.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/testing/TestEngine.h"
#include "engine/time/Time.h"
#include "foundation/feedback/FeedbackRandomPause.h"
#include "gameruntime/eventbus/GameStateChannel.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace Fizzmoor::Common {
namespace {

// Shows how often a feedback player ran its sequence, since each run plays this step once.
class Counted : public engine::Feedback {
public:
    int plays = 0;

protected:
    void CustomPlayFeedback(const glm::vec3&, float) override { ++plays; }
};

class SmallSceneComponentsTest : public ::testing::Test {
protected:
    SmallSceneComponentsTest() {
        engine::Physics2D::ResetSettings();
        // The tests create their objects directly, and this gives them an empty scene to live in.
        engine.LoadScene([](engine::Scene&) {});
    }
    ~SmallSceneComponentsTest() override { engine::Physics2D::ResetSettings(); }

    engine::testing::TestEngine engine;
};

// The flip-flop driver's loop: a step, then the random pause, over and over while playing.
TEST_F(SmallSceneComponentsTest, EachFlipShortensTheLoopsPauseDownToTwoToFiveSeconds) {
    auto channel = std::make_shared<GameStateChannel>();
    // Built inactive, so that the driver has its channel when it is created.
    engine::GameObject& object = engine::GameObject::Create("FlipFlop");
    object.SetActive(false);
    auto& loop = object.AddComponent<engine::FeedbackPlayer>();
    auto& beat = loop.AddFeedback<Counted>();
    auto& pause = loop.AddFeedback<FeedbackRandomPause>();
    // Start values above both floors, so the flips below show the shortening as well as the point
    // where it stops.
    pause.minimumDuration = 4.0f;
    pause.maximumDuration = 9.0f;
    auto& flipX = engine::GameObject::Create("FlipX").AddComponent<engine::FeedbackPlayer>();
    auto& xSteps = flipX.AddFeedback<Counted>();
    auto& flipY = engine::GameObject::Create("FlipY").AddComponent<engine::FeedbackPlayer>();
    auto& ySteps = flipY.AddFeedback<Counted>();
    auto& live = object.AddComponent<FlipFlopDriver>();
    live.gameStateChannel = channel;
    live.gameLoopFeedback = &loop;
    live.flipXFeedback = &flipX;
    live.flipYFeedback = &flipY;
    live.pause = &pause;
    // Everything the driver reads is assigned by now; switching the object on sooner would start
    // the driver without its channel.
    object.SetActive(true);
    engine.RunFrames(1);
    EXPECT_EQ(beat.plays, 0) << "nothing before play";

    channel->gameState.SetValue(GameState::Playing);
    engine.RunFrames(1);
    // The pause after this step lasts at least 4 s, so the loop cannot come round to a second play
    // within this frame.
    EXPECT_EQ(beat.plays, 1) << "the loop starts when play starts";
    EXPECT_TRUE(loop.isPlaying());

    // Each flip takes one second off both ends, the lower stopping at 2 and the upper at 5. From 4
    // to 9 the lower end is at its floor after two flips and the upper after four, and the fifth
    // changes nothing.
    const std::pair<float, float> expected[] = {{3.0f, 8.0f}, {2.0f, 7.0f}, {2.0f, 6.0f}, {2.0f, 5.0f}, {2.0f, 5.0f}};
    for (const auto& [low, high] : expected) {
        live.TriggerFlip();
        EXPECT_FLOAT_EQ(pause.minimumDuration, low);
        EXPECT_FLOAT_EQ(pause.maximumDuration, high);
    }
    // Which flip was played is random, so only the sum is certain.
    EXPECT_EQ(xSteps.plays + ySteps.plays, 5) << "each flip plays one of the two flips";

    channel->gameState.SetValue(GameState::Ending);
    engine.RunFrames(1);
    EXPECT_FALSE(loop.isPlaying()) << "the loop stops when the game ends";
}

// Even odds give about 200 each with a standard deviation of 10, so the limit of 140 lies six
// deviations away and chance will practically never cross it.
TEST_F(SmallSceneComponentsTest, FlipsPickXOrYAtEvenOdds) {
    auto& flipX = engine::GameObject::Create("FlipX").AddComponent<engine::FeedbackPlayer>();
    auto& xSteps = flipX.AddFeedback<Counted>();
    auto& flipY = engine::GameObject::Create("FlipY").AddComponent<engine::FeedbackPlayer>();
    auto& ySteps = flipY.AddFeedback<Counted>();
    auto& driver = engine::GameObject::Create("FlipFlop").AddComponent<FlipFlopDriver>();
    driver.flipXFeedback = &flipX;
    driver.flipYFeedback = &flipY;
    for (int i = 0; i < 400; ++i) driver.TriggerFlip();
    EXPECT_EQ(xSteps.plays + ySteps.plays, 400);
    EXPECT_GT(xSteps.plays, 140);
    EXPECT_GT(ySteps.plays, 140);
}

// The pause draws its length within the range, and the completion event marks its end. Five runs
// on one player also show that the sequence can be played again after finishing.
TEST_F(SmallSceneComponentsTest, RandomPauseHoldsTheSequenceForATimeInItsRange) {
    engine::GameObject& object = engine::GameObject::Create("Loop");
    auto& loop = object.AddComponent<engine::FeedbackPlayer>();
    auto& pause = loop.AddFeedback<FeedbackRandomPause>();
    pause.minimumDuration = 0.5f;
    pause.maximumDuration = 1.0f;
    bool done = false;
    loop.onComplete.Add([&] { done = true; });
    for (int run = 0; run < 5; ++run) {
        // One listener serves all the runs, so the flag has to be lowered before each play or the
        // wait would end at once.
        done = false;
        const double start = engine::Time::time();
        loop.PlayFeedbacks();
        ASSERT_TRUE(engine.RunUntil([&] { return done; }, 120));
        const double held = engine::Time::time() - start;
        EXPECT_GE(held, 0.5 - 1e-6);
        // The end of the pause is noticed only on a frame, so the measured time may exceed the
        // maximum by one frame.
        EXPECT_LE(held, 1.0 + 1.0 / 60.0 + 1e-6);
        EXPECT_GE(pause.FeedbackDuration(), 0.5f);
        EXPECT_LE(pause.FeedbackDuration(), 1.0f);
    }
}

// A flip negates one axis of the art's scale and toggles the matching flag on each follower. The
// axes are independent, so two flips of each restore the start whatever their order. The uneven
// scale 1.5 by 2 shows that sizes are kept and that the axes are not mixed up.
TEST_F(SmallSceneComponentsTest, TwoFlipsOnEachAxisRestoreTheRobot) {
    engine::GameObject& robot = engine::GameObject::Create("Robot");
    engine::GameObject& art = engine::GameObject::Create("Art", &robot);
    art.transform().SetLocalScale({1.5f, 2.0f, 1.0f});
    auto& behaviour = robot.AddComponent<RobotBehaviour>();
    std::vector<PoseNodeFollower*> followers;
    for (const char* name : {"Hand", "Head"}) {
        engine::GameObject& node = engine::GameObject::Create(name, &robot);
        node.SetActive(false);  // no pose input here
        followers.push_back(&node.AddComponent<PoseNodeFollower>());
        behaviour.nodesToFlip.emplace_back(followers.back());
    }
    behaviour.transformContainerToFlip = &art;

    behaviour.FlipX();
    EXPECT_EQ(art.transform().localScale(), glm::vec3(-1.5f, 2.0f, 1.0f));
    for (PoseNodeFollower* f : followers) EXPECT_TRUE(f->flipX && !f->flipY);
    behaviour.FlipY();
    EXPECT_EQ(art.transform().localScale(), glm::vec3(-1.5f, -2.0f, 1.0f));
    for (PoseNodeFollower* f : followers) EXPECT_TRUE(f->flipX && f->flipY);
    behaviour.FlipX();
    behaviour.FlipY();
    EXPECT_EQ(art.transform().localScale(), glm::vec3(1.5f, 2.0f, 1.0f));
    for (PoseNodeFollower* f : followers) EXPECT_TRUE(!f->flipX && !f->flipY);
}

// A chicken at the origin touched by a ball dropped from above it, from its left or from its right.
TEST_F(SmallSceneComponentsTest, TheChickenFacesWhatTouchedIt) {
    // Each pair is the ball's x and the side the chicken should face. A ball from straight above
    // counts as coming from the right.
    const std::pair<float, float> cases[] = {{0.0f, 1.0f}, {-0.6f, -1.0f}, {0.6f, 1.0f}};
    for (const auto& [x, facing] : cases) {
        engine.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& chicken = scene.CreateGameObject("Chicken");
            chicken.AddComponent<engine::BoxCollider2D>().SetSize({1.0f, 1.0f});
            engine::GameObject& art = scene.CreateGameObject("Art", &chicken);
            // The art starts out facing the wrong way, so the final check passes only if the
            // contact turned it. The size 2 must survive the turn.
            art.transform().SetLocalScale({-2.0f * facing, 1.0f, 1.0f});
            chicken.AddComponent<CollisionRotator>().targetTransform = &art;
            engine::GameObject& ball = scene.CreateGameObject("Ball");
            ball.transform().SetPosition({x, 1.5f, 0.0f});
            // The ball's underside starts 0.7 above the box, so at 4 units per second or more it
            // lands well within the 30 frames.
            ball.AddComponent<engine::Rigidbody2D>().SetVelocity({0.0f, -4.0f});
            ball.AddComponent<engine::CircleCollider2D>().SetRadius(0.3f);
        });
        // Looked up by name because each case loads a new scene and the art was created inside the
        // loading function.
        engine::GameObject* art = engine::GameObject::Find("Art");
        ASSERT_NE(art, nullptr);
        engine.RunFrames(30);
        EXPECT_FLOAT_EQ(art->transform().localScale().x, 2.0f * facing) << "ball at x " << x;
    }
}

TEST_F(SmallSceneComponentsTest, WeightGainAddsItsIncrementToTheMass) {
    engine::GameObject& chicken = engine::GameObject::Create("Chicken");
    auto& body = chicken.AddComponent<engine::Rigidbody2D>();
    body.SetMass(1.0f);
    auto& gain = chicken.AddComponent<WeightGain>();
    gain.rigidbody2D = &body;
    gain.GainWeight();
    gain.GainWeight();
    // Two gains on a mass of 1 give 1.06, so the default increment is 0.03.
    EXPECT_NEAR(body.mass(), 1.06f, 1e-5f);
    // Without a body the call must log and return instead of dereferencing null.
    gain.rigidbody2D = nullptr;
    gain.GainWeight();
    EXPECT_TRUE(engine.log().Contains("no rigid body to make heavier"));
}

TEST_F(SmallSceneComponentsTest, TheCollidersAreOffForTheDelayAfterTheStart) {
    engine::GameObject& hoop = engine::GameObject::Create("Hoop");
    // Kept inactive until the component list and the delay are filled in, because the blackout
    // begins when the object starts.
    hoop.SetActive(false);
    auto& rim = hoop.AddComponent<engine::BoxCollider2D>();
    auto& net = hoop.AddComponent<engine::CircleCollider2D>();
    auto& blackout = hoop.AddComponent<TempDisable>();
    blackout.components = {&rim, &net};
    blackout.enableDelay = 1.0f;
    hoop.SetActive(true);
    const double start = engine::Time::time();
    engine.RunFrames(1);
    EXPECT_FALSE(rim.enabled());
    EXPECT_FALSE(net.enabled());
    ASSERT_TRUE(engine.RunUntil([&] { return rim.enabled(); }, 120));
    // The wait watched only the rim, so this shows that both colliders come back in the same
    // frame.
    EXPECT_TRUE(net.enabled());
    EXPECT_NEAR(engine::Time::time() - start, 1.0, 0.05);
}

// Sending the trigger is all DropCat has to do here; the animator's own transition then leads from
// Fly to Drop.
TEST_F(SmallSceneComponentsTest, TheSaucerDropsItsCatByItsAnimatorsTrigger) {
    engine::GameObject& saucer = engine::GameObject::Create("Saucer");
    auto& animator = saucer.AddComponent<engine::Animator>();
    // The one transition depends on the trigger, so the animator stays in Fly until the trigger is
    // set.
    animator.SetController(engine::AnimatorController::Create(
        "Saucer", {{UfoBehaviour::kDropTrigger, engine::AnimatorControllerParameterType::Trigger}},
        {{"Fly", 1.0f, 30.0f, true, {}}, {"Drop", 1.0f, 30.0f, false, {}}}, {{"Fly", "Fly", 1.0f, ""}, {"Drop", "Drop", 1.0f, ""}},
        {{"Fly", "Drop", {{engine::AnimatorCondition::Mode::If, UfoBehaviour::kDropTrigger, 0.0f}}}}, "Fly"));
    auto& ufo = saucer.AddComponent<UfoBehaviour>();
    ufo.animator = &animator;
    // Running and checking Fly first shows that the later change to Drop comes from the call and
    // not from time passing.
    engine.RunFrames(2);
    EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo().IsName("Fly"));
    ufo.DropCat();
    engine.RunFrames(2);
    EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo().IsName("Drop"));
}

// Plays the part of a puck's destruction sequence by destroying the object it belongs to.
class Removal : public engine::Feedback {
protected:
    void CustomPlayFeedback(const glm::vec3&, float) override { engine::Destroy(owner()); }
};

// The table is given no list, so it has to find the pucks in the scene itself. It only starts
// their sequences: three pucks vanish because theirs removes them, while the bare one is logged
// and stays.
TEST_F(SmallSceneComponentsTest, ClearingTheTablePlaysEveryPucksSequence) {
    // These references turn false when their objects are destroyed, which a plain pointer could
    // not show.
    std::vector<engine::Ref<engine::GameObject>> pucks;
    for (int i = 0; i < 3; ++i) {
        engine::GameObject& object = engine::GameObject::Create("Puck");
        auto& sequence = object.AddComponent<engine::FeedbackPlayer>();
        sequence.AddFeedback<Removal>();
        object.AddComponent<Puck>().onDestroyFeedbacks = &sequence;
        pucks.emplace_back(&object);
    }
    engine::GameObject& bare = engine::GameObject::Create("BarePuck");
    bare.AddComponent<Puck>();
    engine::GameObject::Create("Table").AddComponent<DestroyAllPucks>().DestroyPucksInScene();
    engine.RunFrames(1);
    for (const auto& puck : pucks) EXPECT_FALSE(puck) << "its sequence removed it";
    EXPECT_NE(engine::GameObject::Find("BarePuck"), nullptr) << "removal is up to the sequence";
    EXPECT_TRUE(engine.log().Contains("no destruction sequence"));
}

// A balloon at the origin with two walls sliding across it, one after the other.
TEST_F(SmallSceneComponentsTest, TheSplashShowsWhileAWallOverlapsAndAnyEndHidesIt) {
    engine::GameObject& balloon = engine::GameObject::Create("Balloon");
    balloon.AddComponent<engine::CircleCollider2D>().SetRadius(0.5f);
    engine::GameObject& splash = engine::GameObject::Create("Splash", &balloon);
    splash.SetActive(false);
    balloon.AddComponent<WaterSplashTrigger>().waterSplashEffects = &splash;
    // Makes a kinematic trigger box at the given x, so it overlaps the balloon without pushing it
    // and stays where it was put.
    auto body = [](const char* name, const char* tag, float x) -> engine::Rigidbody2D& {
        engine::GameObject& wall = engine::GameObject::Create(name);
        wall.SetTag(tag);
        wall.transform().SetPosition({x, 0.0f, 0.0f});
        auto& rb = wall.AddComponent<engine::Rigidbody2D>();
        rb.SetBodyType(engine::RigidbodyType2D::Kinematic);
        auto& box = wall.AddComponent<engine::BoxCollider2D>();
        box.SetSize({0.5f, 2.0f});
        box.SetIsTrigger(true);
        return rb;
    };
    engine::Rigidbody2D& stick = body("Stick", "Untagged", 0.0f);
    engine.RunFrames(2);
    EXPECT_FALSE(splash.activeSelf()) << "only walls splash";
    // Takes the stick out of the way before the walls come, so that they alone can cause what
    // follows.
    stick.gameObject().SetActive(false);
    engine::Rigidbody2D& first = body("Wall1", WaterSplashTrigger::kWallTag, 0.0f);
    engine.RunFrames(2);
    EXPECT_TRUE(splash.activeSelf());
    // The second wall spans x 0.05 to 0.55 and so overlaps the balloon, which reaches out to 0.5.
    body("Wall2", WaterSplashTrigger::kWallTag, 0.3f);
    engine.RunFrames(2);
    // Switching a wall off ends its overlap. The splash keeps no count of walls, so this hides it
    // although the second wall still touches the balloon.
    first.gameObject().SetActive(false);  // the first overlap ends, the second goes on
    engine.RunFrames(2);
    EXPECT_FALSE(splash.activeSelf());
    (void)first;
}

}  // namespace
}  // namespace Fizzmoor::Common
