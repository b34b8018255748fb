/*
 * Checks a SpawnManager through its public calls, its clocks and its log. The fixture's Spawner
 * builds an inactive manager with places and object configs, a test adjusts its fields, and
 * Activate then lets its creation run with those settings. From there objects come from SpawnNext
 * or from a timing strategy advanced by RunFrames, and go back through ReturnObjectToPool with the
 * metadata they were given. Expected counts follow from frames of 1/60 s, so 60 frames are one
 * second.
 */
#include "buildingblocks/spawning/SpawnManager.h"

#include "buildingblocks/events/RBEventTrigger.h"
#include "buildingblocks/spawning/IObjectSpawnForceStrategy.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/testing/TestEngine.h"
#include "gameruntime/core/PartyGameCore.h"
#include "gameruntime/definitions/BestOfNMetagameConfig.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Fizzmoor::Common {
namespace {

constexpr double kSpawnManagerFrame = 1.0 / 60.0;

// Remembers which position each made object came from.
struct Made {
    int position;
};

class SpawnTest : public ::testing::Test {
protected:
    SpawnTest() {
        // The physics settings are global to the process, so they are reset before and after each
        // test to keep one test from changing the next.
        engine::Physics2D::ResetSettings();
        test.LoadScene([](engine::Scene&) {});
    }
    ~SpawnTest() override { engine::Physics2D::ResetSettings(); }

    // A spawner with `positions` places at x = 0, 1, 2, ...; not yet active, so the test can set it
    // up before its creation runs.
    SpawnManager& Spawner(int positions, int objects = 1) {
        engine::GameObject& object = engine::GameObject::Create("Spawner");
        // Inactive before the component is added: otherwise its creation could run before the
        // places, the configs and the core below are in place.
        object.SetActive(false);
        auto& spawner = object.AddComponent<SpawnManager>();
        for (int i = 0; i < positions; ++i) {
            engine::GameObject& place = engine::GameObject::Create("Place" + std::to_string(i));
            place.transform().SetPosition({static_cast<float>(i), 0, 0});
            spawner.spawnPositions.emplace_back(&place);
        }
        for (int i = 0; i < objects; ++i) spawner.spawnObjectConfigs.push_back(Config("Thing" + std::to_string(i)));
        // A core that never runs, for the clocks and timings that read one.
        engine::GameObject& coreObject = engine::GameObject::Create("PartyGameCore");
        coreObject.SetActive(false);
        // Each call makes a new core and points the fixture's field at it. With two spawners in
        // one test, core belongs to the later one, while the earlier spawner keeps its own.
        core = &coreObject.AddComponent<PartyGameCore>();
        auto config = std::make_shared<BestOfNMetagameConfig>();
        config->defaultGameDuration = 30;
        core->bestOfNMetagameConfig = config;
        spawner.partyGameCore = core;
        return spawner;
    }

    static SpawnObjectConfig Config(const std::string& name, bool withBody = false) {
        SpawnObjectConfig config;
        // The builder runs when the prefab is instantiated, long after Config has returned, so
        // withBody is captured by value. The event trigger is on the root because the tests read
        // the spawn metadata from it; gravity is off so that a body keeps the velocity its push
        // gave it.
        config.spawnObject = engine::Prefab{name, [withBody](engine::GameObject& root) {
            root.AddComponent<RBEventTrigger>();
            if (withBody) root.AddComponent<engine::Rigidbody2D>().SetGravityScale(0.0f);
        }};
        return config;
    }

    void Activate(SpawnManager& spawner) {
        spawner.gameObject().SetActive(true);
        test.RunFrames(1);
    }

    // x positions of the live spawned objects in creation order.
    static std::vector<int> Positions(const SpawnManager& spawner) {
        std::vector<int> out;
        for (const auto& object : spawner.spawnedObjects) {
            // Destroyed objects leave references that test false and are skipped. The cast loses
            // nothing, because the places lie at whole x values.
            if (object) out.push_back(static_cast<int>(object->transform().position().x));
        }
        return out;
    }

    engine::testing::TestEngine test;
    PartyGameCore* core = nullptr;
};

TEST_F(SpawnTest, CyclicOrderStartsAtTheFirstPositionAndWraps) {
    SpawnManager& spawner = Spawner(3);
    Activate(spawner);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(spawner.SpawnNext());
    // Four spawns over three places: the fourth wraps round to place 0.
    EXPECT_EQ(Positions(spawner), (std::vector<int>{0, 1, 2, 0}));
    EXPECT_EQ(spawner.numberOfSpawnedObjects, 4);
}

TEST_F(SpawnTest, DrawingPositionsWithoutReplacementRunsOutAndAReturnFreesOne) {
    SpawnManager& spawner = Spawner(2, 2);
    spawner.randomizePositions = true;
    // Without replacement a drawn index leaves its pool until it is returned. Two places and two
    // objects therefore last for exactly two spawns.
    spawner.samplePositionWithReplacement = false;
    spawner.randomizeObjectsToSpawn = true;
    spawner.sampleSpawnObjectsWithReplacement = false;
    Activate(spawner);
    EXPECT_TRUE(spawner.SpawnNext());
    EXPECT_TRUE(spawner.SpawnNext());
    EXPECT_TRUE(spawner.objectToSpawnPool.pool.empty());
    EXPECT_FALSE(spawner.SpawnNext());
    EXPECT_TRUE(test.log().Contains(SpawnManager::kNoPosition)) << "both pools ran dry; positions are tested first";

    // A finished object hands its event back; position and object return to the pools.
    auto* trigger = spawner.spawnedObjects[0]->GetComponent<RBEventTrigger>();
    ASSERT_TRUE(trigger->spawnedObjectMetadata);
    EXPECT_EQ(trigger->spawnedObjectMetadata->spawnerId, spawner.gameObject().instanceId());
    // Only the metadata ties the event to the spawn: it carries the spawner's id, which must
    // match, and the indices to put back. The event's own name plays no part.
    auto finished = std::make_shared<RBEvent>("Done");
    finished->spawnedObjectMetadata = trigger->spawnedObjectMetadata;
    spawner.ReturnObjectToPool(finished);
    EXPECT_EQ(spawner.spawnPositionPool.pool.size(), 1u);
    EXPECT_EQ(spawner.objectToSpawnPool.pool.size(), 1u);
    EXPECT_TRUE(test.log().Contains("Returned object to pool positionIndex: "));
    EXPECT_TRUE(spawner.SpawnNext());
    // The counter holds the spawns made so far, so the return in between does not lower it.
    EXPECT_EQ(spawner.numberOfSpawnedObjects, 3);
}

TEST_F(SpawnTest, AnEmptyPositionPoolPutsTheDrawnObjectBack) {
    // One object more than there are places. After two spawns one object is left; the third
    // attempt draws it, finds no place and must put it back, or each failed attempt would cost the
    // pool an object.
    SpawnManager& spawner = Spawner(2, 3);
    spawner.randomizePositions = true;
    spawner.samplePositionWithReplacement = false;
    spawner.randomizeObjectsToSpawn = true;
    spawner.sampleSpawnObjectsWithReplacement = false;
    Activate(spawner);
    spawner.SpawnNext();
    spawner.SpawnNext();
    EXPECT_FALSE(spawner.SpawnNext());
    EXPECT_TRUE(test.log().Contains(SpawnManager::kNoPosition));
    EXPECT_EQ(spawner.objectToSpawnPool.pool.size(), 1u) << "the third object went back";
}

TEST_F(SpawnTest, TheLimitEndsSpawningOnTheThirdSignal) {
    SpawnManager& spawner = Spawner(1);
    spawner.limitTotalSpawns = true;
    spawner.maximumObjectsToSpawn = 3;
    spawner.timingStrategyType = SpawnTimingStrategyType::ConstantTime;
    spawner.constantSpawnInterval = 1.0f;
    spawner.initialSpawnTiming = SpawnManager::InitialSpawnTiming::OnStart;
    Activate(spawner);
    EXPECT_EQ(spawner.numberOfSpawnedObjects, 1) << "one at the start";
    // 125 frames are about 2.08 s, so with the spawn at the start the signals at 1 s and 2 s bring
    // the count to 3. Reaching the limit does not yet end the spawning or log anything.
    test.RunFrames(125, kSpawnManagerFrame);  // signals at 1 s and 2 s
    EXPECT_EQ(spawner.numberOfSpawnedObjects, 3);
    EXPECT_FALSE(test.log().Contains("Ignored spawn, since already completed"));
    // The signal at 3 s is the first one past the limit. It is logged as ignored and stops the
    // clock, so three more seconds add no second message.
    test.RunFrames(60, kSpawnManagerFrame);
    EXPECT_EQ(test.log().Count("Ignored spawn, since already completed 3 of 3 spawns"), 1);
    test.RunFrames(180, kSpawnManagerFrame);
    EXPECT_EQ(test.log().Count("Ignored spawn, since already completed"), 1) << "spawning ended";
    EXPECT_EQ(spawner.numberOfSpawnedObjects, 3);
}

TEST_F(SpawnTest, AGroupOfPositionsFillsAllAtOnceAndCountsEachObject) {
    // No single places: the positions come from the group alone, which shows that a spawner with
    // groups does not need spawnPositions.
    SpawnManager& spawner = Spawner(0);
    spawner.duplicatingSpawnPositions = true;
    SpawnManager::SpawnDuplicationLocations group;
    for (int i = 0; i < 4; ++i) {
        engine::GameObject& place = engine::GameObject::Create("GroupPlace");
        place.transform().SetPosition({static_cast<float>(10 + i), 0, 0});
        group.transforms.emplace_back(&place);
    }
    spawner.spawnDuplicationPositionsList.push_back(group);
    spawner.limitTotalSpawns = true;
    spawner.maximumObjectsToSpawn = 5;
    int spawnedEvents = 0;
    spawner.onObjectSpawned.Add([&spawnedEvents] { ++spawnedEvents; });
    Activate(spawner);
    EXPECT_TRUE(spawner.SpawnNext());
    EXPECT_EQ(Positions(spawner), (std::vector<int>{10, 11, 12, 13}));
    EXPECT_EQ(spawner.numberOfSpawnedObjects, 4);
    // The counter goes up by one for each object, but the event fires once for the whole group.
    EXPECT_EQ(spawnedEvents, 1);
    // The limit is compared with the count before a call, not with what the call will add. A group
    // of four may therefore start at a count of 4 with a limit of 5, and only the call after it is
    // refused.
    EXPECT_TRUE(spawner.SpawnNext()) << "4 is below the limit of 5";
    EXPECT_FALSE(spawner.SpawnNext());
}

TEST_F(SpawnTest, TheCooldownHoldsOnlyWithTheManualClock) {
    for (bool manual : {true, false}) {
        SCOPED_TRACE(manual);
        SpawnManager& spawner = Spawner(1);
        spawner.spawnCooldown = 2.0f;
        if (!manual) {
            spawner.timingStrategyType = SpawnTimingStrategyType::ConstantTime;
            // Long enough that no signal of this clock falls into the one second between the two
            // calls, so a second object can only come from SpawnNext.
            spawner.constantSpawnInterval = 100.0f;
        }
        Activate(spawner);
        spawner.SpawnNext();
        // One second is half the cooldown, so the next call comes too early for the manual
        // spawner.
        test.RunFrames(60, kSpawnManagerFrame);
        spawner.SpawnNext();
        EXPECT_EQ(spawner.numberOfSpawnedObjects, manual ? 1 : 2);
        EXPECT_EQ(test.log().Contains(SpawnManager::kCooldownRefused), manual);
        // Both rounds share one log. Without this the refusal from the manual round would still be
        // found in the second round, where none may appear.
        test.log().Clear();
        engine::Destroy(&spawner.gameObject());
        test.RunFrames(1);
    }
}

TEST_F(SpawnTest, AnEventOfAnotherSpawnerChangesNothing) {
    SpawnManager& spawner = Spawner(1);
    spawner.samplePositionWithReplacement = false;
    spawner.randomizePositions = true;
    Activate(spawner);
    spawner.SpawnNext();
    auto foreign = std::make_shared<RBEvent>("Done");
    // The indices 0, 0 are valid for this spawner, so only the foreign id can make it refuse the
    // event.
    foreign->spawnedObjectMetadata = SpawnedObjectMetadata{spawner.gameObject().instanceId() + 1000, 0, 0, true};
    spawner.ReturnObjectToPool(foreign);
    spawner.ReturnObjectToPool(std::make_shared<RBEvent>("NoMetadata"));
    // The single place was drawn and stays out. Had either event been accepted, its index would be
    // back in the pool.
    EXPECT_TRUE(spawner.spawnPositionPool.pool.empty());
    EXPECT_EQ(spawner.numberOfSpawnedObjects, 1);
}

TEST_F(SpawnTest, AReturnedObjectWithReplacementSpawnsAtItsPositionAtOnce) {
    SpawnManager& spawner = Spawner(3);
    // Drawing is with replacement here, so nothing needs to go back to a pool; the return serves
    // only to trigger the follow-up spawn at the same place.
    spawner.spawnObjectConfigs[0].shouldSpawnAfterReturnedToPool = true;
    spawner.limitTotalSpawns = true;
    spawner.maximumObjectsToSpawn = 2;
    Activate(spawner);
    spawner.SpawnNext();
    spawner.SpawnNext();
    auto* second = spawner.spawnedObjects[1]->GetComponent<RBEventTrigger>();
    ASSERT_TRUE(second->spawnedObjectMetadata) << "metadata is attached for replacements";
    auto done = std::make_shared<RBEvent>("Done");
    done->spawnedObjectMetadata = second->spawnedObjectMetadata;
    spawner.ReturnObjectToPool(done);
    // The two spawns have used up the limit of 2, yet the replacement for the object at place 1
    // still appears, inside the call.
    EXPECT_EQ(Positions(spawner), (std::vector<int>{0, 1, 1})) << "the limit does not apply to replacements";
    // The same object finished twice (popped by two hands in one step): one replacement only.
    done->senderId = spawner.spawnedObjects[1]->instanceId();
    // A separate event with the same content, so the second return can only be recognised by what
    // the event says, not by its address.
    auto again = std::make_shared<RBEvent>(*done);
    spawner.ReturnObjectToPool(done);
    spawner.ReturnObjectToPool(again);
    EXPECT_EQ(Positions(spawner), (std::vector<int>{0, 1, 1, 1}));
    EXPECT_TRUE(test.log().Contains("was returned already; no second replacement"));
}

TEST_F(SpawnTest, TheGameDurationClockSignalsTheFrameAfterStartThenEveryIntervalOfTheCurve) {
    for (bool initial : {false, true}) {
        SCOPED_TRACE(initial);
        SpawnManager& spawner = Spawner(1);
        spawner.timingStrategyType = SpawnTimingStrategyType::GameDurationBased;
        spawner.gameDurationSpawnIntervalCurve = IntervalCurve::Constant(2.0f);
        // With an initial spawn one object appears inside StartSpawning itself, on top of the
        // clock's first signal, so the counts of the second round are one higher throughout.
        spawner.spawnInitial = initial;
        Activate(spawner);
        spawner.StartSpawning();
        EXPECT_EQ(spawner.numberOfSpawnedObjects, initial ? 1 : 0);
        test.RunFrames(1, kSpawnManagerFrame);
        EXPECT_EQ(spawner.numberOfSpawnedObjects, initial ? 2 : 1) << "the first frame after the start";
        // 121 frames are just over 2 s, one interval of the constant curve. The further 120 frames
        // below bring exactly one more signal.
        test.RunFrames(121, kSpawnManagerFrame);
        EXPECT_EQ(spawner.numberOfSpawnedObjects, initial ? 3 : 2) << "2 s later";
        test.RunFrames(120, kSpawnManagerFrame);
        EXPECT_EQ(spawner.numberOfSpawnedObjects, initial ? 4 : 3);
        spawner.EndSpawning();
        // Four seconds would hold two more intervals if the clock still had an effect.
        test.RunFrames(240, kSpawnManagerFrame);
        EXPECT_EQ(spawner.numberOfSpawnedObjects, initial ? 4 : 3) << "ended: signals are ignored";
        engine::Destroy(&spawner.gameObject());
        test.RunFrames(1);
    }
}

TEST_F(SpawnTest, ARandomIntervalClockWaitsWithinItsBounds) {
    SpawnManager& spawner = Spawner(1);
    spawner.timingStrategyType = SpawnTimingStrategyType::RandomInterval;
    spawner.randomSpawnMinInterval = 0.5f;
    spawner.randomSpawnMaxInterval = 1.0f;
    spawner.spawnInitial = false;
    std::vector<double> times;
    spawner.onObjectSpawned.Add([&times] { times.push_back(engine::Time::time()); });
    Activate(spawner);
    spawner.StartSpawning();
    test.RunFrames(600, kSpawnManagerFrame);
    // Ten seconds hold at least 10 waits of 1 s and at most 20 of 0.5 s. The bounds leave one
    // spawn of slack on either side.
    ASSERT_GE(times.size(), 9u);
    ASSERT_LE(times.size(), 21u);
    for (size_t i = 1; i < times.size(); ++i) {
        // A signal is only noticed on a frame, so a measured wait may be off by a frame of about
        // 0.017 s.
        EXPECT_GE(times[i] - times[i - 1], 0.5 - 0.02);
        EXPECT_LE(times[i] - times[i - 1], 1.0 + 0.02);
    }
}

TEST_F(SpawnTest, StartAndEndFollowTheGameStateAndTheDelays) {
    SpawnManager& spawner = Spawner(1);
    spawner.timingStrategyType = SpawnTimingStrategyType::ConstantTime;
    spawner.constantSpawnInterval = 0.5f;
    spawner.initialSpawnTiming = SpawnManager::InitialSpawnTiming::OnGameStateIsPlaying;
    spawner.lastSpawnTiming = SpawnManager::LastSpawnTiming::OnGameStateIsEnding;
    Activate(spawner);
    test.RunFrames(60, kSpawnManagerFrame);
    EXPECT_EQ(spawner.numberOfSpawnedObjects, 0) << "waits for Playing";
    // Assigning the state notifies the spawner at once: the first object is there before another
    // frame runs.
    core->state = GameState::Playing;
    EXPECT_EQ(spawner.numberOfSpawnedObjects, 1);
    // A little over one second, which holds the signals at 0.5 s and 1 s: 1 + 2 = 3 objects.
    test.RunFrames(62, kSpawnManagerFrame);
    EXPECT_EQ(spawner.numberOfSpawnedObjects, 3);
    core->state = GameState::Ending;
    test.RunFrames(120, kSpawnManagerFrame);
    EXPECT_EQ(spawner.numberOfSpawnedObjects, 3);

    SpawnManager& delayed = Spawner(1);
    delayed.timingStrategyType = SpawnTimingStrategyType::ConstantTime;
    delayed.constantSpawnInterval = 0.4f;
    delayed.initialSpawnTiming = SpawnManager::InitialSpawnTiming::Delay;
    delayed.initialSpawnDelay = 1.0f;
    delayed.lastSpawnTiming = SpawnManager::LastSpawnTiming::DelayBasedOnDefaultGameDuration;
    auto metagame = std::make_shared<BestOfNMetagameConfig>();
    // The core's config says 30 s. The spawner's own config has to take precedence, or the clock
    // would run on through the seconds below and exceed three objects.
    metagame->defaultGameDuration = 2;
    delayed.metagameConfig = metagame;
    Activate(delayed);
    // 55 frames are about 0.92 s, just short of the delay; the next ten take it past 1 s.
    test.RunFrames(55, kSpawnManagerFrame);
    EXPECT_EQ(delayed.numberOfSpawnedObjects, 0);
    test.RunFrames(10, kSpawnManagerFrame);
    EXPECT_EQ(delayed.numberOfSpawnedObjects, 1) << "started after 1 s";
    test.RunFrames(240, kSpawnManagerFrame);
    EXPECT_EQ(delayed.numberOfSpawnedObjects, 3) << "signals at 1.4 s and 1.8 s, then the end at 2 s";
}

TEST_F(SpawnTest, ASpawnedObjectGetsLabelsAPushAndIsAnnounced) {
    // No default objects, so the config added below is the only one that can be drawn.
    SpawnManager& spawner = Spawner(1, 0);
    SpawnObjectConfig config = Config("Ball", true);
    config.keysToAttach = {ObjectLabel::Key::Ball, ObjectLabel::Key::Third};
    config.spawnForceStrategyType = SpawnForceStrategyType::Constant;
    // The body is two-dimensional: x and y show up in its velocity, while the third component has
    // no counterpart there.
    config.constantSpawnForce = {2.0f, 5.0f, 9.0f};
    spawner.spawnObjectConfigs.push_back(config);
    spawner.objectSpawnChannel = std::make_shared<ObjectSpawnChannel>();
    std::vector<engine::Ref<engine::GameObject>> announced;
    engine::CancellationSource lifetime;
    spawner.objectSpawnChannel->didSpawnObject.Subscribe(
        [&announced](const engine::Ref<engine::GameObject>& object) { announced.push_back(object); }, lifetime.Token());
    Activate(spawner);
    spawner.SpawnNext();
    ASSERT_EQ(announced.size(), 1u);
    engine::GameObject& ball = *announced[0];
    EXPECT_EQ(ball.GetComponent<ObjectLabel>()->labels, (std::vector<ObjectLabel::Key>{ObjectLabel::Key::Ball, ObjectLabel::Key::Third}));
    EXPECT_FALSE(ball.GetComponent<RBEventTrigger>()->spawnedObjectMetadata) << "drawn with replacement: no metadata";
    test.RunFrames(2);
    EXPECT_NEAR(ball.GetComponent<engine::Rigidbody2D>()->velocity().x, 2.0f, 1e-3f);
    EXPECT_NEAR(ball.GetComponent<engine::Rigidbody2D>()->velocity().y, 5.0f, 1e-3f);
    EXPECT_EQ(ball.scene(), spawner.gameObject().scene());
}

TEST_F(SpawnTest, AForceTemplateWithoutAStrategyLeavesTheObjectUnpushedAndUnannounced) {
    SpawnManager& spawner = Spawner(1, 0);
    SpawnObjectConfig config = Config("Ball", true);
    config.spawnForceStrategyType = SpawnForceStrategyType::Template;
    // The builder adds nothing, so the instantiated template has no strategy component to find.
    config.templateSpawnForceStrategy = engine::Prefab{"Strategy", [](engine::GameObject&) {}};
    spawner.spawnObjectConfigs.push_back(config);
    spawner.objectSpawnChannel = std::make_shared<ObjectSpawnChannel>();
    int announced = 0;
    engine::CancellationSource lifetime;
    spawner.objectSpawnChannel->didSpawnObject.Subscribe([&announced](const auto&) { ++announced; }, lifetime.Token());
    Activate(spawner);
    spawner.SpawnNext();
    test.RunFrames(2);
    EXPECT_TRUE(test.log().Contains("carries no force-strategy component"));
    // The missing strategy also suppresses the announcement, so a listener on the channel does not
    // hear of this object although it exists and counts as live.
    EXPECT_EQ(announced, 0);
    EXPECT_EQ(spawner.LiveSpawnedObjectCount(), 1) << "the object stays";
    EXPECT_EQ(spawner.gameObject().transform().childCount(), 0) << "the strategy instance is not left behind";
}

TEST_F(SpawnTest, FollowingTheSpawnerMakesTheObjectAChildOfItsPosition) {
    SpawnManager& spawner = Spawner(2);
    spawner.shouldFollowSpawner = true;
    Activate(spawner);
    spawner.SpawnNext();
    // The parent is the chosen place, not the spawner's own object, so moving that place carries
    // the object along.
    EXPECT_EQ(spawner.spawnedObjects[0]->parent(), spawner.spawnPositions[0].get());
}

TEST_F(SpawnTest, DestroyAllAndDestroyingTheSpawnerEndEverythingItMade) {
    SpawnManager& spawner = Spawner(2);
    spawner.destroySpawnedObjectsOnDestroy = true;
    Activate(spawner);
    for (int i = 0; i < 3; ++i) spawner.SpawnNext();
    // A copy of the references, so the check afterwards does not depend on what DestroyAll does
    // with the spawner's own list.
    std::vector<engine::Ref<engine::GameObject>> made = spawner.spawnedObjects;
    spawner.DestroyAll();
    test.RunFrames(1);
    for (const auto& object : made) EXPECT_FALSE(object);
    // Spawning still works after DestroyAll. This gives the second half a live object that has to
    // go when the spawner is destroyed, as destroySpawnedObjectsOnDestroy asks.
    spawner.SpawnNext();
    made = spawner.spawnedObjects;
    engine::Destroy(&spawner.gameObject());
    test.RunFrames(1);
    for (const auto& object : made) EXPECT_FALSE(object);
}

TEST_F(SpawnTest, BadSettingsAreRefusedWithTheSpawnerNamedAndNothingSpawns) {
    struct Case {
        const char* name;
        std::function<void(SpawnManager&)> settings;
        const char* error;
        // False where a place, an object or its template is missing, so that not even a direct
        // call can spawn. True where only the timing is bad: the clock is refused, but SpawnNext
        // still works.
        bool spawnsOnDemand;
    };
    const Case cases[] = {
        {"no positions", [](SpawnManager& s) { s.spawnPositions.clear(); }, "no spawn positions on Spawner", false},
        {"no objects", [](SpawnManager& s) { s.spawnObjectConfigs.clear(); }, "no objects to spawn on Spawner", false},
        {"missing template", [](SpawnManager& s) { s.spawnObjectConfigs[0].spawnObject = engine::Prefab{"Nothing", {}}; },
         "the template of object 0 on Spawner is missing", false},
        {"zero interval",
         [](SpawnManager& s) {
             s.timingStrategyType = SpawnTimingStrategyType::ConstantTime;
             s.constantSpawnInterval = 0.0f;
         },
         "spawn interval 0 on Spawner refused", true},
        {"negative random interval",
         [](SpawnManager& s) {
             s.timingStrategyType = SpawnTimingStrategyType::RandomInterval;
             // Only the lower bound is set; the upper one stays at its default of 1, which is why
             // the expected message reads [-1, 1].
             s.randomSpawnMinInterval = -1.0f;
         },
         "random spawn interval [-1, 1] on Spawner refused", true},
        {"curve of zero",
         [](SpawnManager& s) {
             s.timingStrategyType = SpawnTimingStrategyType::GameDurationBased;
             s.gameDurationSpawnIntervalCurve = IntervalCurve::Constant(0.0f);
         },
         "the spawn interval curve on Spawner refused", true},
        {"negative cooldown", [](SpawnManager& s) { s.spawnCooldown = -1.0f; }, "negative spawn cooldown -1 on Spawner",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test.log().Clear();
        SpawnManager& spawner = Spawner(1);
        c.settings(spawner);
        // OnStart makes the spawner try to start its clock on activation, and without an initial
        // spawn only that clock could produce an object by itself.
        spawner.initialSpawnTiming = SpawnManager::InitialSpawnTiming::OnStart;
        spawner.spawnInitial = false;
        Activate(spawner);
        // Exactly one error: the refusal is neither silent nor repeated.
        EXPECT_EQ(test.log().Count(engine::LogLevel::Error, c.error), 1);
        EXPECT_FALSE(spawner.spawnTimer) << "no clock runs on bad settings";
        test.RunFrames(120, kSpawnManagerFrame);
        EXPECT_EQ(spawner.numberOfSpawnedObjects, 0) << "nothing by itself";
        EXPECT_EQ(spawner.SpawnNext(), c.spawnsOnDemand);
        engine::Destroy(&spawner.gameObject());
        test.RunFrames(1);
    }
}

}  // namespace
}  // namespace Fizzmoor::Common
