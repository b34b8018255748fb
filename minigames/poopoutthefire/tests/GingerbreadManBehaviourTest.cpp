/*
 * Drives a single runner through a small physics world made by hand, with a floor, two walls and
 * an animator without clips. Build loads a new scene and points the fixture at that scene's
 * runner, so it comes first in a test; the engine is then stepped in fixed frames until a
 * condition holds or a time has passed. The events of the runner end up as counts in the fixture,
 * which can still be read after the runner has been removed.
 */
#include "minigames/poopoutthefire/GingerbreadManBehaviour.h"

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/testing/TestEngine.h"
#include "engine/time/Time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace Fizzmoor::PoopOutTheFire {
namespace {

// A fixed step of 10 ms turns the times below into whole numbers of frames, so a removal can be
// pinned between two close moments.
constexpr double kFrame = 1.0 / 100.0;

// Gives each trigger a state of the same name, so Shows can tell from the current state which
// trigger the runner has fired. The state speed of 1 leaves the animator's own speed as the one
// value the runner changes.
std::shared_ptr<engine::AnimatorController> RunnerAnimations() {
    std::vector<engine::AnimatorControllerParameter> parameters;
    std::vector<engine::AnimatorStateData> states{{"Run", "", 1.0f, ""}};
    std::vector<engine::AnimatorStateTransition> transitions;
    for (const char* trigger : {"Die", "Saved", "Walk"}) {
        parameters.push_back({trigger, engine::AnimatorControllerParameterType::Trigger});
        states.push_back({trigger, "", 1.0f, ""});
        transitions.push_back({"", trigger, {{engine::AnimatorCondition::Mode::If, trigger, 0.0f}}});
    }
    return engine::AnimatorController::Create("Gingerbread", parameters, {}, states, transitions, "Run");
}

// A runner dropped onto a floor tagged "Ground" between two walls tagged "Wall".
class GingerbreadManBehaviourTest : public ::testing::Test {
protected:
    // The physics settings are static and outlive a test, so they are reset before and after; a
    // change made during one test would otherwise reach the next.
    GingerbreadManBehaviourTest() { engine::Physics2D::ResetSettings(); }
    ~GingerbreadManBehaviourTest() override { engine::Physics2D::ResetSettings(); }

    // The floor's tag is a parameter so that a test can keep the same collision but take away the
    // tag. The counters are not reset here, which matters to a test that builds more than once.
    void Build(const std::string& floorTag = "Ground") {
        // Seeded before the scene is loaded, so the random speeds drawn by the runner repeat from
        // run to run.
        engine::Random::InitState(5);
        engine.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& floor = scene.CreateGameObject("Floor");
            floor.SetTag(floorTag);
            // Centre at -0.5 and height 1 put the floor's upper face at y = 0. The runner's box is
            // 0.8 high and starts at y = 1, so it falls 0.6 before it lands.
            floor.transform().SetPosition({0.0f, -0.5f, 0.0f});
            floor.AddComponent<engine::BoxCollider2D>().SetSize({20.0f, 1.0f});
            // Walls 1 wide at -4.5 and 4.5 have their inner faces at -4 and 4. With a box 0.5
            // wide, the runner's centre turns at about 3.75 on either side.
            for (float x : {-4.5f, 4.5f}) {
                engine::GameObject& wall = scene.CreateGameObject("Wall");
                wall.SetTag("Wall");
                wall.transform().SetPosition({x, 3.0f, 0.0f});
                wall.AddComponent<engine::BoxCollider2D>().SetSize({1.0f, 6.0f});
            }
            engine::GameObject& object = scene.CreateGameObject("Gingerbread");
            object.transform().SetPosition({0.0f, 1.0f, 0.0f});
            body = &object.AddComponent<engine::Rigidbody2D>();
            body->SetFreezeRotation(true);
            box = &object.AddComponent<engine::BoxCollider2D>();
            box->SetSize({0.5f, 0.8f});
            animator = &object.AddComponent<engine::Animator>();
            animator->SetController(RunnerAnimations());
            runner = &object.AddComponent<GingerbreadManBehaviour>();
            runner->animator = animator;
            runner->savedByPlayerOne.Add([this] { ++savedOne; });
            runner->savedByPlayerTwo.Add([this] { ++savedTwo; });
            runner->burntIntoAshes.Add([this] { ++burnt; });
            runnerObject = &object;
        });
    }

    // The added half rounds to the nearest frame. Without it a quotient such as 9.85 / 0.01 that
    // lands just under 985 would be cut to 984.
    void Run(double seconds) { engine.RunFrames(static_cast<int>(seconds / kFrame + 0.5), kFrame); }
    bool Shows(const char* state) const { return animator->GetCurrentAnimatorStateInfo().IsName(state); }
    float ScaleX() const { return runnerObject->transform().localScale().x; }

    engine::testing::TestEngine engine;
    engine::Rigidbody2D* body = nullptr;
    engine::BoxCollider2D* box = nullptr;
    engine::Animator* animator = nullptr;
    GingerbreadManBehaviour* runner = nullptr;
    // Becomes false once the runner is destroyed, while the plain pointers above it would dangle.
    // Test this before using them late in a run.
    engine::Ref<engine::GameObject> runnerObject;
    int savedOne = 0, savedTwo = 0, burnt = 0;
};

// The frame limits fit the slowest runner: 3.75 units to the first wall take under 2 s at speed 2,
// within 400 frames, and the 7.5 units back take 3.75 s, within 600.
TEST_F(GingerbreadManBehaviourTest, LandsRunsWithinItsSpeedsAndTurnsAtTheWalls) {
    Build();
    ASSERT_TRUE(engine.RunUntil([&] { return body->velocity().x != 0.0f; }, 200, kFrame));
    // Landing on the tagged floor both starts the run and switches gravity off.
    EXPECT_FLOAT_EQ(body->gravityScale(), 0.0f);
    const float speed = body->velocity().x;
    EXPECT_GE(speed, 2.0f);
    EXPECT_LE(speed, 4.0f);
    // The animation keeps pace with the feet: a run at 3 units per second plays at speed 1.5.
    EXPECT_NEAR(animator->speed(), speed / 2.0f, 1e-5f);
    EXPECT_FLOAT_EQ(ScaleX(), 1.0f);
    ASSERT_TRUE(engine.RunUntil([&] { return body->velocity().x < 0.0f; }, 400, kFrame));
    EXPECT_EQ(runner->initialDirection, -1);
    EXPECT_FLOAT_EQ(ScaleX(), -1.0f);
    EXPECT_GE(-body->velocity().x, 2.0f);
    EXPECT_LE(-body->velocity().x, 4.0f);
    ASSERT_TRUE(engine.RunUntil([&] { return body->velocity().x > 0.0f; }, 600, kFrame));
    EXPECT_FLOAT_EQ(ScaleX(), 1.0f);
}

// Shows that the tag, and not the mere contact, starts the run: the body keeps its gravity and
// gets no sideways speed.
TEST_F(GingerbreadManBehaviourTest, UntaggedFloorsChangeNothing) {
    Build("Untagged");
    Run(1.0);
    EXPECT_EQ(body->velocity().x, 0.0f);
    EXPECT_FLOAT_EQ(body->gravityScale(), 1.0f);
}

TEST_F(GingerbreadManBehaviourTest, SaveWalksTheRunnerOffTowardsItsSaverAndRemovesIt) {
    struct Case {
        int saver;  // 1, 2, or 0 for nobody set
        int runningDirection;
        int walkDirection;
        float scaleAfter;
    };
    // Player one's runners leave to the left and player two's to the right, whichever way they ran
    // before. With no saver set the walk goes right.
    const Case cases[] = {{1, 1, -1, -1.0f}, {1, -1, -1, -1.0f}, {2, -1, 1, 1.0f}, {0, 1, 1, 1.0f}, {0, -1, 1, 1.0f}};
    for (const Case& c : cases) {
        savedOne = savedTwo = burnt = 0;
        Build();
        ASSERT_TRUE(engine.RunUntil([&] { return body->velocity().x != 0.0f; }, 200, kFrame));
        if (c.runningDirection < 0) {
            // Turns the runner by hand, which spares the wait for a wall.
            runner->initialDirection = -1;
            runner->ChangeFacingDirection();
        }
        if (c.saver == 1) runner->SetHitByPlayerOne();
        if (c.saver == 2) runner->SetHitByPlayerTwo();
        runner->SavedLife();
        EXPECT_TRUE(runner->isSaved);
        EXPECT_FALSE(box->enabled());
        EXPECT_EQ(body->velocity(), glm::vec2(0.0f));
        EXPECT_EQ(savedOne, c.saver == 1 ? 1 : 0);
        EXPECT_EQ(savedTwo, c.saver == 2 ? 1 : 0);
        engine.RunFrames(1, kFrame);
        EXPECT_TRUE(Shows("Saved"));
        Run(1.0);
        engine.RunFrames(1, kFrame);
        EXPECT_TRUE(Shows("Walk"));
        EXPECT_NEAR(body->velocity().x, 0.7f * static_cast<float>(c.walkDirection), 1e-4f);
        EXPECT_FLOAT_EQ(ScaleX(), c.scaleAfter);
        // A burn after the save does nothing.
        runner->BurntIntoAshes();
        // By now 1 + 100 + 1 + 985 frames have passed since the save, 10.87 s, and the runner must
        // still be there. The next 20 frames reach 11.07 s, so the removal is pinned to about 11
        // s.
        Run(9.85);
        ASSERT_TRUE(runnerObject);
        EXPECT_FALSE(Shows("Die"));
        Run(0.2);
        EXPECT_FALSE(runnerObject);
        EXPECT_EQ(burnt, 0);
    }
}

TEST_F(GingerbreadManBehaviourTest, BurnStopsDiesAndReportsOnceAfterTwoSeconds) {
    Build();
    ASSERT_TRUE(engine.RunUntil([&] { return body->velocity().x != 0.0f; }, 200, kFrame));
    runner->BurntIntoAshes();
    // The second call comes while the first burn is still under way and must not lead to a second
    // report.
    runner->BurntIntoAshes();
    EXPECT_FALSE(box->enabled());
    EXPECT_EQ(body->velocity(), glm::vec2(0.0f));
    engine.RunFrames(1, kFrame);
    EXPECT_TRUE(Shows("Die"));
    // With the frame before it this makes 1.96 s, just short of the end; the 0.1 s below carries
    // the run to 2.06 s.
    Run(1.95);
    ASSERT_TRUE(runnerObject);
    EXPECT_EQ(burnt, 0);
    Run(0.1);
    EXPECT_EQ(burnt, 1);
    EXPECT_FALSE(runnerObject);
}

}  // namespace
}  // namespace Fizzmoor::PoopOutTheFire
