/*
 * Drives two ClawBehaviour objects through launch, grab, retract and drop-off in a bare scene and
 * checks timing, events, joints and cable length. The fixture builds both claws, each with its own
 * player and drop-off point, and ends its setup with the claws at rest in Ready. The tests then
 * launch claws[0], put balls or a wall in its path where they need one, and step the engine in
 * fixed frames. Claw events land in one shared list in the order they are raised, so a test can
 * compare the whole sequence. The second claw serves as the one that must be kept off a catch.
 */
#include "minigames/clawsquat/ClawBehaviour.h"

#include "buildingblocks/posefollowers/TransformFollower.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/HingeJoint2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/testing/TestEngine.h"
#include "engine/time/Time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace Fizzmoor::ClawSquat {
namespace {

using State = ClawBehaviour::State;
using Fizzmoor::Common::ObjectLabel;

// Every helper steps by this frame length, so a measured time can miss the real one by about a
// frame; the 0.05 s tolerances leave room for that.
constexpr double kFrame = 0.01;
// Height of the players, the drop-off points and the resting claws. A full drop of 7 units ends at
// y = 2.
constexpr float kTop = 9.0f;

class ClawBehaviourTest : public ::testing::Test {
protected:
    // Gravity is zero so that a loose ball hangs where it was put until a claw reaches it, and so
    // that the throw speed read at release is the claw's doing alone. The settings are global,
    // hence the reset here and again in the destructor.
    ClawBehaviourTest() {
        engine::Physics2D::ResetSettings();
        engine::Physics2D::SetGravity({0.0f, 0.0f});
        engine.LoadScene([&](engine::Scene& scene) {
            claws[0] = &MakeClaw(scene, "Claw1", -2.0f, ObjectLabel::Key::PlayerOne);
            claws[1] = &MakeClaw(scene, "Claw2", 2.0f, ObjectLabel::Key::PlayerTwo);
            // The claws can be linked only after both exist, since each needs the collider of the
            // other.
            claws[0]->otherClawCollider = claws[1]->GetComponent<engine::Collider2D>();
            claws[1]->otherClawCollider = claws[0]->GetComponent<engine::Collider2D>();
        });
        engine.RunFrames(1, kFrame);
        // Both grips start disabled, so a test that then finds one enabled knows that the launch
        // did it.
        for (ClawBehaviour* claw : claws) claw->GetComponent<engine::Collider2D>()->SetEnabled(false);
        // Settle over the followed points.
        RunFor(1.1);
    }
    ~ClawBehaviourTest() override { engine::Physics2D::ResetSettings(); }

    // Builds one claw with all it refers to. The drop-off sits at a quarter of the player's x, so
    // Claw1 follows x = -2 and drops off at -0.5, while Claw2 follows 2 and drops off at 0.5. The
    // distance between the two points makes the sideways moves measurable.
    ClawBehaviour& MakeClaw(engine::Scene& scene, const char* name, float x, ObjectLabel::Key key) {
        engine::GameObject& player = scene.CreateGameObject(std::string(name) + "Player");
        player.transform().SetPosition({x, kTop, 0.0f});
        auto& follower = player.AddComponent<Fizzmoor::Common::TransformFollower>();
        engine::GameObject& dropoff = scene.CreateGameObject(std::string(name) + "Dropoff");
        dropoff.transform().SetPosition({x * 0.25f, kTop, 0.0f});
        engine::GameObject& object = scene.CreateGameObject(name);
        object.transform().SetPosition({x, kTop, 0.0f});
        // The body is kinematic, so the weight or the pull of a catch on the joint can't move the
        // claw off its path.
        object.AddComponent<engine::Rigidbody2D>().SetBodyType(engine::RigidbodyType2D::Kinematic);
        auto& grip = object.AddComponent<engine::CircleCollider2D>();
        grip.SetRadius(0.3f);
        // As a trigger the grip reports an overlap without pushing the ball away.
        grip.SetIsTrigger(true);
        auto& animator = object.AddComponent<engine::Animator>();
        // The controller holds one idle state and the close parameter, which is enough for the
        // tests to read the flag back with GetBool.
        animator.SetController(engine::AnimatorController::Create(
            "Claw", {{ClawBehaviour::kClawCloseParameter, engine::AnimatorControllerParameterType::Bool}}, {}, {{"Idle", "", 1.0f, ""}}, {},
            "Idle"));
        engine::GameObject& cableObject = scene.CreateGameObject(std::string(name) + "Cable", &object);
        auto& cable = cableObject.AddComponent<engine::ShapeRenderer>();
        // The starting height of 0.5 is the base of the cable lengths expected in the last test.
        cable.size = {0.1f, 0.5f};
        auto& claw = object.AddComponent<ClawBehaviour>();
        claw.transformFollower = &follower;
        claw.dropoffLocation = &dropoff;
        claw.spriteRenderer = &cable;
        claw.animator = &animator;
        claw.playerKey = key;
        // The handlers run long after this call has returned, so each keeps its own copy of the
        // name.
        const std::string prefix = name;
        claw.onLower.Add([this, prefix] { events.push_back(prefix + " lower"); });
        claw.onHitObject.Add([this, prefix] { events.push_back(prefix + " hit"); });
        claw.onCloseClaw.Add([this, prefix] { events.push_back(prefix + " close"); });
        claw.onRetracting.Add([this, prefix] { events.push_back(prefix + " retracting"); });
        claw.onStartMoveToDropoff.Add([this, prefix] { events.push_back(prefix + " to dropoff"); });
        claw.onArrivedAtDropoff.Add([this, prefix] { events.push_back(prefix + " at dropoff"); });
        return claw;
    }

    // A loose ball at (x, y), with its own label when `labelled`.
    engine::GameObject& Ball(float x, float y, std::vector<ObjectLabel::Key> labels) {
        engine::GameObject& ball = engine.scenes().GetActiveScene()->CreateGameObject("Ball");
        ball.transform().SetPosition({x, y, 0.0f});
        ball.AddComponent<engine::Rigidbody2D>();
        ball.AddComponent<engine::CircleCollider2D>().SetRadius(0.5f);
        // With an empty list the ball gets no ObjectLabel at all, which lets a test see whether
        // the claw adds one.
        if (!labels.empty()) ball.AddComponent<ObjectLabel>().labels = std::move(labels);
        return ball;
    }

    void RunFor(double seconds) {
        // The small margin in the loop keeps the rounding of summed frame times from costing one
        // extra frame.
        const double end = engine::Time::time() + seconds;
        while (engine::Time::time() < end - 1e-9) engine.RunFrames(1, kFrame);
    }

    // Runs until the claw leaves its state; answers the seconds it took.
    double TimeInState(ClawBehaviour& claw, double limit = 5.0) {
        const State state = claw.ClawState();
        // The limit ends the wait for a claw that never changes state. The answer is then about
        // the limit itself, far outside what the callers expect, so the test fails instead of
        // hanging.
        const double start = engine::Time::time();
        while (claw.ClawState() == state && engine::Time::time() - start < limit) engine.RunFrames(1, kFrame);
        return engine::Time::time() - start;
    }

    engine::testing::TestEngine engine;
    std::array<ClawBehaviour*, 2> claws{};
    std::vector<std::string> events;
};

TEST_F(ClawBehaviourTest, AnEmptyDropRunsTheWholeCycleOnTime) {
    ClawBehaviour& claw = *claws[0];
    const glm::vec3 top = claw.transform().position();
    EXPECT_NEAR(top.x, -2.0f, 1e-3f) << "Ready follows the player";
    claw.LaunchClaw();
    EXPECT_EQ(claw.ClawState(), State::Fired);
    EXPECT_TRUE(claw.GetComponent<engine::Collider2D>()->enabled()) << "a drop can grab";
    // The target is fixed at launch, 7 units under the resting height: 9 - 7 = 2.
    EXPECT_NEAR(claw.targetLocation.y, top.y - 7.0f, 1e-4f);

    struct Step {
        State state;
        double seconds;
        const char* event;  // raised as the state is left
    };
    // Each row names the state the claw must be in, how long it stays there and the event that
    // must be the latest once it has left. The rows follow the cycle, so a skipped or added state
    // stops the test at the ASSERT.
    for (const Step& step : {Step{State::Fired, 2.0, "Claw1 close"}, Step{State::Retracting, 1.0, "Claw1 to dropoff"},
                             Step{State::MoveToDropoff, 1.0, "Claw1 at dropoff"}, Step{State::DroppingOff, 1.0, nullptr}}) {
        ASSERT_EQ(claw.ClawState(), step.state);
        if (step.state == State::Retracting) EXPECT_NEAR(claw.transform().position().y, top.y - 7.0f, 0.1f) << "7 units down";
        EXPECT_NEAR(TimeInState(claw), step.seconds, 0.05) << static_cast<int>(step.state);
        if (step.event) EXPECT_EQ(events.back(), step.event);
    }
    EXPECT_EQ(claw.ClawState(), State::Ready);
    EXPECT_NEAR(claw.transform().position().x, -0.5f, 0.05f) << "at the drop-off point";
    RunFor(0.5);
    // The way back from -0.5 to -2 takes 1 s, so after 0.5 s the claw is at (-0.5 - 2) / 2 =
    // -1.25.
    EXPECT_NEAR(claw.transform().position().x, -1.25f, 0.1f) << "halfway back over the player";
    RunFor(0.6);
    EXPECT_NEAR(claw.transform().position().x, -2.0f, 1e-3f) << "back over the player after 1 s";
    EXPECT_NEAR(claw.transform().position().y, top.y, 1e-3f);
    // The full list also proves what was not raised: a drop that catches nothing has neither a hit
    // nor a retracting event.
    EXPECT_EQ(events, (std::vector<std::string>{"Claw1 lower", "Claw1 close", "Claw1 to dropoff", "Claw1 at dropoff"}));
    EXPECT_TRUE(claw.GetComponent<engine::Collider2D>()->enabled()) << "an empty drop leaves the claw open";
}

TEST_F(ClawBehaviourTest, ALaunchOutsideReadyIsIgnored) {
    ClawBehaviour& claw = *claws[0];
    claw.LaunchClaw();
    TimeInState(claw);
    ASSERT_EQ(claw.ClawState(), State::Retracting);
    // Retracting lasts 1 s, so 0.3 s in, the progress is about 0.3. A second launch that restarted
    // it would leave it near 0 and fail the check against 0.25.
    RunFor(0.3);
    const float y = claw.transform().position().y;
    claw.LaunchClaw();
    EXPECT_EQ(claw.ClawState(), State::Retracting);
    EXPECT_GT(claw.currentStateProgress, 0.25f) << "the progress goes on";
    RunFor(0.1);
    EXPECT_GT(claw.transform().position().y, y) << "still pulling up";
    EXPECT_EQ(std::count(events.begin(), events.end(), "Claw1 lower"), 1);
}

TEST_F(ClawBehaviourTest, AGrabClosesOnTheBallCarriesItToTheDropoffAndThrowsItDown) {
    ClawBehaviour& claw = *claws[0];
    // The ball's top is at 6 + 0.5 = 6.5 and the grip has a radius of 0.3, so they touch with the
    // claw at 6.8, which is 2.2 below its start. At 7 units in 2 s, or 3.5 a second, that takes
    // about 0.63 s.
    engine::GameObject& ball = Ball(-2.0f, kTop - 3.0f, {});
    engine.RunFrames(1, kFrame);
    claw.LaunchClaw();
    EXPECT_NEAR(TimeInState(claw), 2.2 / 3.5, 0.05) << "the claw drops 7 units in 2 s";
    ASSERT_EQ(claw.ClawState(), State::ClosingClaw) << "caught about 2.2 units down";
    EXPECT_NEAR(claw.targetLocation.y, kTop - 2.2f, 0.15f);
    EXPECT_EQ(events, (std::vector<std::string>{"Claw1 lower", "Claw1 hit", "Claw1 close"}));
    EXPECT_FALSE(claw.GetComponent<engine::Collider2D>()->enabled());
    EXPECT_TRUE(claw.animator->GetBool(ClawBehaviour::kClawCloseParameter));
    ASSERT_EQ(claw.gameObject().GetComponents<engine::HingeJoint2D>().size(), 1u);
    engine::HingeJoint2D& joint = *claw.gameObject().GetComponent<engine::HingeJoint2D>();
    // The joint sits on the claw and names the ball as its connected body, so the connected anchor
    // is a point in the ball's own frame; y = 0.5 there is the top of its circle.
    EXPECT_EQ(joint.connectedBody(), ball.GetComponent<engine::Rigidbody2D>());
    EXPECT_FALSE(joint.autoConfigureConnectedAnchor());
    EXPECT_NEAR(joint.connectedAnchor().y, 0.5f, 0.05f) << "held at the top of the ball";
    ASSERT_NE(ball.GetComponent<ObjectLabel>(), nullptr) << "an unlabelled catch gets a label";
    EXPECT_TRUE(ball.GetComponent<ObjectLabel>()->HasLabel(ObjectLabel::Key::PlayerOne));

    EXPECT_NEAR(TimeInState(claw), 1.0, 0.05) << "the claw closes for 1 s";
    EXPECT_EQ(events.back(), "Claw1 retracting");
    TimeInState(claw);
    // Hung by its top from a claw at y = 9, the ball has its centre half a unit lower, at 8.5. The
    // wide tolerance allows for swing and for the gap at the moment of the grab.
    EXPECT_NEAR(ball.transform().position().y, kTop - 0.5f, 0.3f) << "pulled up with the claw";
    TimeInState(claw);
    ASSERT_EQ(claw.ClawState(), State::DroppingOff);
    EXPECT_FALSE(claw.animator->GetBool(ClawBehaviour::kClawCloseParameter));
    // The speed is read as soon as DroppingOff begins, whereas the joint is checked one frame
    // later.
    const glm::vec2 thrown = ball.GetComponent<engine::Rigidbody2D>()->velocity();
    EXPECT_NEAR(thrown.y, -3.0f, 0.05f) << "thrown down at the drop-off";
    engine.RunFrames(1, kFrame);
    EXPECT_TRUE(claw.gameObject().GetComponents<engine::HingeJoint2D>().empty()) << "the joint is gone";
}

// A ball of two colliders: a plain catch shuts out only the touched one from the other claw, a
// catch labelled First all of them; the release lets the other claw touch them again.
TEST_F(ClawBehaviourTest, TheOtherClawCannotTouchACatchUntilItIsReleased) {
    struct Case {
        ObjectLabel::Key label;
        int shutOut;
    };
    // The circle reaches up to 6.5 and the box only to 6.4, so the claw meets the circle first.
    // With Red just that one collider is shut out, with First both are.
    for (const Case& c : {Case{ObjectLabel::Key::Red, 1}, Case{ObjectLabel::Key::First, 2}}) {
        ClawBehaviour& claw = *claws[0];
        engine::GameObject& ball = Ball(-2.0f, kTop - 3.0f, {c.label});
        ball.AddComponent<engine::BoxCollider2D>().SetSize({0.8f, 0.8f});
        engine::Collider2D& other = *claws[1]->GetComponent<engine::Collider2D>();
        // Counts the ball's colliders that now ignore the other claw; each true result adds one.
        auto shut = [&] {
            int count = 0;
            for (engine::Collider2D* part : ball.GetComponents<engine::Collider2D>()) count += engine::Physics2D::GetIgnoreCollision(*part, other);
            return count;
        };
        engine.RunFrames(1, kFrame);
        claw.LaunchClaw();
        // The grab comes about 0.63 s after launch and closing lasts 1 s, so 1 s after launch
        // falls well inside ClosingClaw.
        RunFor(1.0);
        ASSERT_EQ(claw.ClawState(), State::ClosingClaw);
        EXPECT_EQ(shut(), c.shutOut) << static_cast<int>(c.label);
        EXPECT_EQ(claw.gameObject().GetComponents<engine::HingeJoint2D>().size(), 1u) << "one grab for both colliders";
        while (claw.ClawState() != State::DroppingOff) engine.RunFrames(1, kFrame);
        EXPECT_EQ(shut(), 0) << "released";
        // The player's label is added to those the ball already had, not put in their place.
        EXPECT_TRUE(ball.GetComponent<ObjectLabel>()->HasLabel(ObjectLabel::Key::PlayerOne));
        EXPECT_TRUE(ball.GetComponent<ObjectLabel>()->HasLabel(c.label));
        // The next case needs the start conditions back: no old ball in the way, the claw over its
        // player after 1.1 s, and the grip disabled.
        engine::Destroy(&ball);
        while (claw.ClawState() != State::Ready) engine.RunFrames(1, kFrame);
        RunFor(1.1);
        claw.GetComponent<engine::Collider2D>()->SetEnabled(false);
    }
}

TEST_F(ClawBehaviourTest, SceneryWithoutABodyIsNotGrabbed) {
    ClawBehaviour& claw = *claws[0];
    engine::GameObject& wall = engine.scenes().GetActiveScene()->CreateGameObject("Wall");
    // The wall stands right in the claw's path with its top at 6.5, as high as the ball's in the
    // grab test, but it has no Rigidbody2D.
    wall.transform().SetPosition({-2.0f, kTop - 3.0f, 0.0f});
    wall.AddComponent<engine::BoxCollider2D>().SetSize({1.0f, 1.0f});
    engine.RunFrames(1, kFrame);
    claw.LaunchClaw();
    TimeInState(claw);
    // A grab would have led to ClosingClaw, so finding Retracting after Fired shows that the wall
    // was passed by.
    EXPECT_EQ(claw.ClawState(), State::Retracting) << "a full, empty drop";
    EXPECT_TRUE(claw.gameObject().GetComponents<engine::HingeJoint2D>().empty());
    EXPECT_EQ(wall.GetComponent<ObjectLabel>(), nullptr);
}

TEST_F(ClawBehaviourTest, TheCableStretchesBetweenTwiceItsHeightAndTwiceItsHeightPlusTheDrop) {
    ClawBehaviour& claw = *claws[0];
    const auto* cable = claw.spriteRenderer.get();
    EXPECT_NEAR(cable->size.y, 1.0f, 1e-4f) << "at rest: twice the starting 0.5";
    EXPECT_NEAR(cable->size.x, 0.1f, 1e-4f);
    claw.LaunchClaw();
    RunFor(1.0);
    // The length is the drop plus 0.5, held between 1 and 8. After 1 s at 3.5 units a second it is
    // 3.5 + 0.5 = 4, and at the bottom 7 + 0.5 = 7.5.
    EXPECT_NEAR(cable->size.y, 3.5f + 0.5f, 0.1f) << "3.5 down";
    TimeInState(claw);
    EXPECT_NEAR(cable->size.y, 7.5f, 0.1f) << "7 down";
    // Far past the longest drop, the cable stops at 0.5 + 7 + 0.5.
    claw.startingPos.y += 20.0f;
    // The claw now hangs about 27 units below startingPos, which would ask for a cable of about
    // 27.5, so the upper bound must take hold.
    engine.RunFrames(1, kFrame);
    EXPECT_NEAR(cable->size.y, 8.0f, 1e-4f);
}

}  // namespace
}  // namespace Fizzmoor::ClawSquat
