/*
 * Runs a stove's spawn loop on a simulated clock and checks its timing, its choice of door
 * animation and the ways it ends. Build wires door spawners and an animator to the controller;
 * tests then step frames and compare the spawners' counters with the letters logged as doors open.
 * A test sets start after Build, because RunTo and the loops measure time from it. The loop waits
 * 3 s, opens a door, spawns 0.1 s later, then waits the interval before the next door.
 */
#include "minigames/common/SpawnerController.h"

#include "buildingblocks/spawning/SpawnManager.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/AnimatorStateBehaviour.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/testing/TestEngine.h"
#include "engine/time/Time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Fizzmoor::Common {
namespace {

constexpr double kSpawnerControllerFrame = 0.01;

// Appends its door's letter each time the animator enters the state it is attached to. Both doors
// write to the same string, so the order of openings is kept across them.
class DoorLog : public engine::AnimatorStateBehaviour {
public:
    DoorLog(std::string& log, char door) : log_(log), door_(door) {}
    void OnStateEnter(engine::Animator&, const engine::AnimatorStateInfo&) override { log_.push_back(door_); }

private:
    std::string& log_;
    char door_;
};

class SpawnerControllerTest : public ::testing::Test {
protected:
    // A fixed seed makes the draw of doors the same on each run, which the check that every door
    // gets drawn relies on.
    SpawnerControllerTest() { engine::Random::InitState(5); }

    // A stove with `doors` door spawners, each making a plain gingerbread man on demand.
    void Build(int doors, float interval = 5.0f) {
        engine.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& stove = scene.CreateGameObject("Stove");
            auto& animator = stove.AddComponent<engine::Animator>();
            // Any state -> Left / Right on the door triggers; each entry is recorded.
            using engine::AnimatorCondition;
            animator.SetController(engine::AnimatorController::Create(
                "Stove",
                {{SpawnerController::kOpenDoorLeft, engine::AnimatorControllerParameterType::Trigger},
                 {SpawnerController::kOpenDoorRight, engine::AnimatorControllerParameterType::Trigger}},
                {{"Idle", 1.0f, 30.0f, true, {}}, {"Left", 1.0f, 30.0f, true, {}}, {"Right", 1.0f, 30.0f, true, {}}},
                {{"Idle", "Idle"}, {"Left", "Left"}, {"Right", "Right"}},
                {{"", "Left", {{AnimatorCondition::Mode::If, SpawnerController::kOpenDoorLeft, 0.0f}}, false, 1.0f, true},
                 {"", "Right", {{AnimatorCondition::Mode::If, SpawnerController::kOpenDoorRight, 0.0f}}, false, 1.0f, true}},
                "Idle"));
            animator.AddStateBehaviour("Left", std::make_shared<DoorLog>(doorsOpened, 'L'));
            animator.AddStateBehaviour("Right", std::make_shared<DoorLog>(doorsOpened, 'R'));
            for (int i = 0; i < doors; ++i) {
                // Doors are children of the stove, so they are destroyed with it unless a test
                // moves them out first.
                engine::GameObject& door = scene.CreateGameObject("Door" + std::to_string(i), &stove);
                auto& spawner = door.AddComponent<SpawnManager>();
                spawner.spawnPositions.emplace_back(&door);
                SpawnObjectConfig man;
                man.spawnObject = engine::Prefab{"GingerbreadMan", [](engine::GameObject&) {}};
                spawner.spawnObjectConfigs.push_back(man);
                // The list is only appended to, so a test that builds more than once must clear it
                // first.
                spawners.push_back(&spawner);
            }
            controller = &stove.AddComponent<SpawnerController>();
            controller->spawnInterval = interval;
            controller->stoveAnimator = &animator;
            for (SpawnManager* spawner : spawners) controller->spawners.emplace_back(spawner);
            stoveAnimator = &animator;
        });
    }

    // Sums over all doors, so timing tests need not know which door was drawn.
    int Spawned() const {
        int total = 0;
        for (SpawnManager* spawner : spawners) total += spawner->numberOfSpawnedObjects;
        return total;
    }

    // Runs until the game clock reaches `seconds` since the scene started.
    void RunTo(double seconds) {
        while (engine::Time::time() - start < seconds - 1e-9) engine.RunFrames(1, kSpawnerControllerFrame);
    }

    engine::testing::TestEngine engine;
    std::vector<SpawnManager*> spawners;
    SpawnerController* controller = nullptr;
    engine::Animator* stoveAnimator = nullptr;
    std::string doorsOpened;
    double start = 0.0;
};

TEST_F(SpawnerControllerTest, FirstSpawnAfterThreePointOneSecondsThenEveryFivePointOne) {
    Build(2);
    start = engine::Time::time();
    std::vector<double> times;
    while (engine::Time::time() - start < 24.0) {
        const int before = Spawned();
        engine.RunFrames(1, kSpawnerControllerFrame);
        if (Spawned() > before) times.push_back(engine::Time::time() - start);
    }
    // Spawns fall near 3.1, 8.2, 13.3, 18.4 and 23.5 s. Even with the largest frame delays the
    // fifth comes before 24 s, and a sixth would be due only near 28.6 s.
    ASSERT_EQ(times.size(), 5u);
    // Each wait ends on the first frame at or after its time (a frame per wait at most); the stove
    // starts on the first frame.
    EXPECT_NEAR(times[0], 3.1, 3 * kSpawnerControllerFrame + 1e-9);
    // A cycle holds two waits, the interval and the door's 0.1 s, and each can overshoot by one
    // frame, hence two frames of tolerance.
    for (size_t i = 1; i < times.size(); ++i) EXPECT_NEAR(times[i] - times[i - 1], 5.1, 2 * kSpawnerControllerFrame + 1e-9) << i;
}

TEST_F(SpawnerControllerTest, EvenDoorsOpenTheLeftDoorAndOddDoorsTheRight) {
    // The short interval makes a cycle of about 0.35 s, giving more than 40 spawns in 20 s, enough
    // for three doors to pass five each.
    Build(3, 0.25f);
    start = engine::Time::time();
    std::vector<int> counts(3, 0);
    while (engine::Time::time() - start < 20.0) {
        engine.RunFrames(1, kSpawnerControllerFrame);
        for (size_t i = 0; i < spawners.size(); ++i) {
            if (spawners[i]->numberOfSpawnedObjects == counts[i]) continue;
            // A door may make only one man per frame; a larger jump would mean a doubled spawn.
            ASSERT_EQ(spawners[i]->numberOfSpawnedObjects, counts[i] + 1);
            ++counts[i];
            // The door opened 0.1 s before the spawn through it.
            ASSERT_FALSE(doorsOpened.empty());
            EXPECT_EQ(doorsOpened.back(), i % 2 == 0 ? 'L' : 'R') << "door " << i;
            // One log entry per spawn so far shows that no door opened for nothing, and that two
            // draws in a row on the same side enter the state again.
            EXPECT_EQ(doorsOpened.size(), static_cast<size_t>(counts[0] + counts[1] + counts[2]));
        }
    }
    for (size_t i = 0; i < counts.size(); ++i) EXPECT_GT(counts[i], 5) << "door " << i << " is never drawn";
}

TEST_F(SpawnerControllerTest, StoppingEndsTheLoop) {
    struct Case {
        const char* name;
        double stopAt;
        int spawned;
    };
    // Before the first spawn, during the door's 0.1 s and after a spawn.
    for (const Case& c : {Case{"before", 1.0, 0}, Case{"door open", 3.05, 0}, Case{"after one", 4.0, 1}}) {
        // Without this the spawners of the previous case would stay in the list, be handed to the
        // new controller and be counted by Spawned.
        spawners.clear();
        Build(2);
        start = engine::Time::time();
        RunTo(c.stopAt);
        controller->StopSpawning();
        EXPECT_FALSE(controller->isSpawning());
        // A direct call after stopping must not spawn either, or the count would exceed the case's
        // number.
        controller->SpawnGingerbreadMan();
        // Thirty more seconds cover at least five cycles, so a loop that was still alive would
        // show up.
        RunTo(c.stopAt + 30.0);
        EXPECT_EQ(Spawned(), c.spawned) << c.name;
    }
}

TEST_F(SpawnerControllerTest, DestroyingTheStoveEndsTheLoop) {
    Build(2);
    start = engine::Time::time();
    RunTo(4.0);
    ASSERT_EQ(Spawned(), 1);
    const std::vector<SpawnManager*> doors = spawners;
    // Keep the spawners alive elsewhere: move them out before the stove goes.
    for (SpawnManager* door : doors) door->gameObject().transform().SetParent(nullptr);
    engine::Destroy(&controller->gameObject());
    // The next spawn would have been due near 8.2 s, well inside this run.
    RunTo(30.0);
    int total = 0;
    for (SpawnManager* door : doors) total += door->numberOfSpawnedObjects;
    EXPECT_EQ(total, 1);
}

TEST_F(SpawnerControllerTest, NoSpawnersIsLoggedAndSpawnsNothing) {
    Build(0);
    start = engine::Time::time();
    // Runs past 3.1 s, when the first spawn would be due, so the message is found whether it is
    // written at the start or at that spawn.
    RunTo(4.0);
    EXPECT_TRUE(engine.log().Contains("SpawnerController: no door spawners"));
}

}  // namespace
}  // namespace Fizzmoor::Common
