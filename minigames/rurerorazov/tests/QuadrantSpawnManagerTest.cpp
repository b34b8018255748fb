/*
 * Runs a real `QuadrantSpawnManager` in a small test scene and checks when, where and in which
 * quadrant it places splats. `Build` makes the config, the scene and the spawner, and has to come
 * first in each test because `spawner` is null until then. Some tests step the engine so that the
 * spawner works on its own; others call its choosing and placing methods directly and read its
 * public counters. Random choices are checked by counting many draws against a tolerance, with the
 * generator seeded in `Build`.
 */
#include "minigames/rurerorazov/QuadrantSpawnManager.h"

#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/testing/TestEngine.h"
#include "engine/time/Time.h"
#include "minigames/rurerorazov/MudTarget.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace Fizzmoor::PortholePatch {
namespace {

// Tests turn seconds into frame counts by dividing by this step: 20 s is 1000 frames.
constexpr double kQuadrantSpawnManagerFrame = 1.0 / 50.0;

// One spawner over splats without a missile (they land at once) and without art.
class QuadrantSpawnManagerTest : public ::testing::Test {
protected:
    // Each call seeds the generator again and loads a new scene, so a test may build several times
    // and must use the newest `spawner`.
    void Build(int playerIndex, QuadrantSelectionCriteria criteria = QuadrantSelectionCriteria::MinimumCurrentContents) {
        engine::Random::InitState(11);
        auto made = std::make_shared<HolePatcherGameConfig>();
        made->quadrantSelectionCriteria = criteria;
        made->mudTargetTemplates = {engine::Prefab{"Splat", [](engine::GameObject& root) {
            root.AddComponent<engine::CircleCollider2D>().SetIsTrigger(true);
            root.AddComponent<MudTarget>();
        }}};
        // The spawner shares this object with the fixture, so a test can still change the settings
        // after the scene is loaded.
        config = made;
        // The config and player index are set while the scene loads, so they are in place before
        // the first frame runs.
        engine.LoadScene([&](engine::Scene& scene) {
            spawner = &scene.CreateGameObject("Spawner").AddComponent<QuadrantSpawnManager>();
            spawner->config = config;
            spawner->playerIndex = playerIndex;
        });
        engine.RunFrames(1, kQuadrantSpawnManagerFrame);
    }

    // Counts the splats found in the scene, which can differ from the spawner's own `liveTargets`
    // list.
    int Live() { return static_cast<int>(engine.scenes().FindAll<MudTarget>(false).size()); }

    engine::testing::TestEngine engine;
    std::shared_ptr<HolePatcherGameConfig> config;
    QuadrantSpawnManager* spawner = nullptr;
};

TEST_F(QuadrantSpawnManagerTest, TheIntervalShrinksLinearlyOverTheGameDurationAndThenStays) {
    Build(0);
    const double start = engine::Time::time();
    struct Case {
        double elapsed;
        float interval;
    };
    // The interval falls from 3.5 s to 0.75 s over 60 s, so halfway it is 3.5 - 2.75 / 2 = 2.125.
    // Past the end it stays at 0.75, and a start that lies 5 s in the future gives the full 3.5.
    const Case cases[] = {{0.0, 3.5f}, {30.0, 2.125f}, {60.0, 0.75f}, {90.0, 0.75f}, {-5.0, 3.5f}};
    for (const Case& c : cases) {
        // The method takes the start time of the game, so moving that back stands in for elapsed
        // time without running frames.
        EXPECT_NEAR(spawner->GetNextSpawnTime(start - c.elapsed), c.interval, 1e-4f) << c.elapsed << " s in";
    }
}

TEST_F(QuadrantSpawnManagerTest, QuadrantRangesFollowTheLayoutOfEachHalf) {
    struct Case {
        int player;
        int quadrant;
        glm::vec2 x, y;
    };
    // In both halves quadrant 0 has the larger x and y, and the numbers go round counterclockwise:
    // 1 has the smaller x, 2 the smaller x and y, 3 the smaller y. A gap of 0.4 separates the
    // columns (0.69 to 1.09) and the rows (0.8 to 1.2).
    const Case cases[] = {
        {1, 3, {1.09f, 1.8f}, {0.0f, 0.8f}},   {1, 0, {1.09f, 1.8f}, {1.2f, 2.0f}},
        {1, 1, {0.0f, 0.69f}, {1.2f, 2.0f}},   {1, 2, {0.0f, 0.69f}, {0.0f, 0.8f}},
        {0, 0, {-0.69f, 0.0f}, {1.2f, 2.0f}},  {0, 1, {-1.8f, -1.09f}, {1.2f, 2.0f}},
        {0, 2, {-1.8f, -1.09f}, {0.0f, 0.8f}}, {0, 3, {-0.69f, 0.0f}, {0.0f, 0.8f}},
    };
    for (const Case& c : cases) {
        Build(c.player);
        const QuadrantSpawnManager::Range range = spawner->QuadrantRange(c.quadrant);
        EXPECT_NEAR(range.x.x, c.x.x, 1e-5f) << c.player << "/" << c.quadrant;
        EXPECT_NEAR(range.x.y, c.x.y, 1e-5f) << c.player << "/" << c.quadrant;
        EXPECT_NEAR(range.y.x, c.y.x, 1e-5f) << c.player << "/" << c.quadrant;
        EXPECT_NEAR(range.y.y, c.y.y, 1e-5f) << c.player << "/" << c.quadrant;
    }
}

TEST_F(QuadrantSpawnManagerTest, SplatsLandInsideTheirQuadrantInWorldUnits) {
    Build(1);
    for (int i = 0; i < 200; ++i) {
        spawner->SpawnNextTarget();
        MudTarget& target = *spawner->liveTargets.back();
        EXPECT_EQ(target.quadrantMetadata.playerIndex, 1);
        const QuadrantSpawnManager::Range range = spawner->QuadrantRange(target.quadrantMetadata.quadrantIndex);
        const glm::vec3 at = target.transform().position();
        // Ranges are in units of 5.4 world units, and the small margin absorbs float rounding.
        EXPECT_GE(at.x, range.x.x * 5.4f - 1e-4f);
        EXPECT_LE(at.x, range.x.y * 5.4f + 1e-4f);
        EXPECT_GE(at.y, range.y.x * 5.4f - 1e-4f);
        EXPECT_LE(at.y, range.y.y * 5.4f + 1e-4f);
        // The same bounds as plain numbers for one quadrant: x starts at 1.09 * 5.4 = 5.886 and y
        // ends at 0.8 * 5.4 = 4.32.
        if (target.quadrantMetadata.quadrantIndex == 3) {
            EXPECT_GE(at.x, 5.886f - 1e-3f);
            EXPECT_LE(at.y, 4.32f + 1e-3f);
        }
    }
}

TEST_F(QuadrantSpawnManagerTest, APlayAreaColliderPullsPositionsIntoIt) {
    Build(0);
    engine::GameObject& area = engine.scenes().GetActiveScene()->CreateGameObject("Area");
    area.transform().SetPosition({-2.0f, 2.0f, 0.0f});
    auto& box = area.AddComponent<engine::BoxCollider2D>();
    box.SetSize({1.0f, 1.0f});
    // The box is centred on (-2, 2) with side 1, so it spans x -2.5 to -1.5 and y 1.5 to 2.5.
    // Player 0's upper quadrants start at y 1.2 * 5.4 = 6.48, so a splat chosen there can pass
    // only if its position is moved into the box.
    spawner->colliderBounds = &box;
    engine.RunFrames(2, kQuadrantSpawnManagerFrame);
    for (int i = 0; i < 20; ++i) {
        spawner->SpawnNextTarget();
        const glm::vec3 at = spawner->liveTargets.back()->transform().position();
        EXPECT_GE(at.x, -2.5f - 1e-3f);
        EXPECT_LE(at.x, -1.5f + 1e-3f);
        EXPECT_GE(at.y, 1.5f - 1e-3f);
        EXPECT_LE(at.y, 2.5f + 1e-3f);
    }
}

TEST_F(QuadrantSpawnManagerTest, FewestCurrentContentsPicksAmongTheEmptiestQuadrantsAlike) {
    Build(0);
    std::array<int, 4> firsts{};
    // Choosing does not count as spawning, so all four quadrants stay tied at zero and 4000 draws
    // give about 1000 each. The standard deviation is near 27, which puts the tolerance of 120
    // beyond four of them.
    for (int i = 0; i < 4000; ++i) ++firsts[size_t(spawner->ChooseSpawnQuadrantByMinContents(false))];
    for (int count : firsts) EXPECT_NEAR(count, 1000, 120);
    spawner->IncrementTargetsAtQuadrant(2);
    std::array<int, 4> seconds{};
    for (int i = 0; i < 3000; ++i) ++seconds[size_t(spawner->ChooseSpawnQuadrantByMinContents(false))];
    EXPECT_EQ(seconds[2], 0) << "the occupied quadrant is not among the emptiest";
    for (int q : {0, 1, 3}) EXPECT_NEAR(seconds[size_t(q)], 1000, 120);
    // All-time counts remember cleaned splats; current counts do not.
    spawner->currentTargetsPerQuadrant[2] = 0;
    // With `true` the all-time counts decide: quadrant 2 still has its one spawn there although
    // its current count is back to 0.
    for (int i = 0; i < 200; ++i) EXPECT_NE(spawner->ChooseSpawnQuadrantByMinContents(true), 2);
}

TEST_F(QuadrantSpawnManagerTest, AtTheMaximumNothingSpawnsUntilASplatIsCleanedThenAReplacementComesNextFrame) {
    Build(0);
    spawner->StartSpawn();
    engine.RunFrames(1, kQuadrantSpawnManagerFrame);
    EXPECT_EQ(spawner->liveTargets.size(), 1u) << "the first splat at the next frame";
    // The intervals are at most 3.5 s, so 20 s leave time for more than four splats; the count
    // stops at four because of the maximum.
    engine.RunFrames(int(20.0 / kQuadrantSpawnManagerFrame), kQuadrantSpawnManagerFrame);
    ASSERT_EQ(spawner->liveTargets.size(), 4u);
    EXPECT_EQ(spawner->totalSpawnedTargets, 4);
    MudTarget& cleaned = *spawner->liveTargets.front();
    const int quadrant = cleaned.quadrantMetadata.quadrantIndex;
    // Read before the event below, whose handler lowers this count at once.
    const int before = spawner->currentTargetsPerQuadrant[size_t(quadrant)];
    // Raising the splat's event by hand stands in for cleaning it, and the spawner updates its
    // list and counters within the call.
    cleaned.onAppearOut.Invoke(cleaned);
    EXPECT_EQ(spawner->liveTargets.size(), 3u);
    EXPECT_EQ(spawner->currentTargetsPerQuadrant[size_t(quadrant)], before - 1);
    EXPECT_EQ(spawner->lastDismissedTargetFromQuadrant, quadrant);
    // A single frame is far shorter than the interval, so the new splat shows that a replacement
    // does not wait for it.
    engine.RunFrames(1, kQuadrantSpawnManagerFrame);
    EXPECT_EQ(spawner->liveTargets.size(), 4u);
    EXPECT_EQ(spawner->totalSpawnedTargets, 5);
}

TEST_F(QuadrantSpawnManagerTest, NothingSpawnsBeforeStartSpawn) {
    Build(0);
    engine.RunFrames(100, kQuadrantSpawnManagerFrame);
    EXPECT_TRUE(spawner->liveTargets.empty());
}

TEST_F(QuadrantSpawnManagerTest, WeightedChoiceSkipsTheLastCleanedQuadrantAmongTheEmptyOnes) {
    Build(0, QuadrantSelectionCriteria::WeightedAllTimeContents);
    for (int q : {0, 1, 2, 3}) spawner->IncrementTargetsAtQuadrant(q);
    // Only the current counts are overwritten; the all-time counts stay at one each, which is why
    // the weights below are equal except for the last cleaned quadrant.
    spawner->currentTargetsPerQuadrant = {1, 0, 1, 1};
    spawner->lastDismissedTargetFromQuadrant = 1;
    // Only quadrant 1 is empty, and it was the last cleaned: the weighted walk decides.
    const glm::vec4 w = spawner->ComputeInverseTotalSpawnWeights();
    EXPECT_EQ(w, glm::vec4(3.0f, 0.0f, 3.0f, 3.0f));
    std::array<int, 4> picks{};
    for (int i = 0; i < 2000; ++i) ++picks[size_t(spawner->ChooseNextSpawnQuadrant(w))];
    // u = (1, 0, 1, 1) / sqrt 3: p = (0.42, 1, 0.42, 0.42); the walk ends in 0 or 1 for r <= 1.42.
    EXPECT_NEAR(picks[0] / 2000.0, 0.423, 0.04);
    EXPECT_NEAR(picks[1] / 2000.0, 0.577, 0.04);
    EXPECT_EQ(picks[2] + picks[3], 0);
    // With two empty quadrants, one the last cleaned, only the other is chosen.
    spawner->currentTargetsPerQuadrant = {1, 0, 0, 1};
    for (int i = 0; i < 100; ++i) EXPECT_EQ(spawner->ChooseNextSpawnQuadrant(spawner->ComputeInverseTotalSpawnWeights()), 2);
}

TEST_F(QuadrantSpawnManagerTest, EndGameRemovesTheLiveSplatsButKeepsCountingThem) {
    Build(0);
    spawner->StartSpawn();
    engine.RunFrames(int(8.0 / kQuadrantSpawnManagerFrame), kQuadrantSpawnManagerFrame);
    const size_t live = spawner->liveTargets.size();
    ASSERT_GE(live, 2u);
    spawner->EndGame();
    engine.RunFrames(1, kQuadrantSpawnManagerFrame);
    EXPECT_EQ(Live(), 0);
    // The list keeps its entries after their splats have left the scene, so after `EndGame` its
    // size no longer tells how many splats exist.
    EXPECT_EQ(spawner->liveTargets.size(), live);
}

TEST_F(QuadrantSpawnManagerTest, NoTemplateLogsAndPlacesNothing) {
    Build(0);
    config->mudTargetTemplates.clear();
    spawner->SpawnNextTarget();
    EXPECT_TRUE(spawner->liveTargets.empty());
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, "no mud target template"), 1);
}

}  // namespace
}  // namespace Fizzmoor::PortholePatch
