/*
 * Checks how a cave turns the reports of single rocks into rows, and how it deals out the kinds of
 * its gems. The draw of a kind has two steps, tested first without a scene: weights become
 * cumulative thresholds, and a random number picks one of them. The fixture then builds a whole
 * cave with a small tile map and runs one frame, after which the cave has found its rocks and gems
 * and drawn the kinds.
 */
#include "minigames/dirtydigger/CaveMap.h"

#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/testing/TestEngine.h"
#include "minigames/dirtydigger/BreakableBlock.h"
#include "minigames/dirtydigger/CaveTilemap.h"
#include "minigames/dirtydigger/DirtyDiggerGameConfig.h"
#include "minigames/dirtydigger/InteractableBlock.h"

#include <gtest/gtest.h>

#include <vector>

namespace Fizzmoor::DirtyDigger {
namespace {

std::vector<InteractableBlockDefinition> Kinds(std::vector<int> weights) {
    std::vector<InteractableBlockDefinition> kinds;
    for (int weight : weights) kinds.push_back({nullptr, 10 * weight, weight});
    return kinds;
}

TEST(CaveMapKindsTest, ThresholdsAreTheCumulativeShareOfTheWeights) {
    struct Case {
        std::vector<int> weights;
        std::vector<float> thresholds;
    };
    // Weights 1, 1, 2 add up to 4, so the running sums 1, 2, 4 give 0.25, 0.5 and 1.
    for (const Case& c : {Case{{1, 1, 2}, {0.25f, 0.5f, 1.0f}}, Case{{3, 1}, {0.75f, 1.0f}}, Case{{7}, {1.0f}}, Case{{}, {}}}) {
        const std::vector<float> thresholds = CaveMap::Thresholds(Kinds(c.weights));
        ASSERT_EQ(thresholds.size(), c.thresholds.size());
        for (size_t i = 0; i < thresholds.size(); ++i) EXPECT_FLOAT_EQ(thresholds[i], c.thresholds[i]) << i;
    }
    // Shares that do not add up to exactly 1 in floats still end on exactly 1.
    EXPECT_EQ(CaveMap::Thresholds(Kinds({1, 1, 1})).back(), 1.0f);
}

TEST(CaveMapKindsTest, TheDrawTakesTheFirstThresholdAtOrAboveIt) {
    struct Case {
        std::vector<float> thresholds;
        float rng;
        int index;
    };
    // A draw equal to a threshold belongs to it: 0.5 picks index 1, while 0.51 picks 2. A draw
    // above the last threshold takes the last index (0.9 with 0.2 and 0.4 gives 1), and an empty
    // list gives 0.
    for (const Case& c : {Case{{0.25f, 0.5f, 1.0f}, 0.0f, 0}, Case{{0.25f, 0.5f, 1.0f}, 0.25f, 0}, Case{{0.25f, 0.5f, 1.0f}, 0.5f, 1},
                          Case{{0.25f, 0.5f, 1.0f}, 0.51f, 2}, Case{{0.25f, 0.5f, 1.0f}, 1.0f, 2}, Case{{0.75f, 1.0f}, 0.75f, 0},
                          Case{{0.75f, 1.0f}, 0.76f, 1}, Case{{0.2f, 0.4f}, 0.9f, 1}, Case{{}, 0.3f, 0}}) {
        EXPECT_EQ(CaveMap::GetIndexOfMatchingThreshold(c.thresholds, c.rng), c.index) << c.rng;
    }
}

class CaveMapTest : public ::testing::Test {
protected:
    // A cave of `player` with `rocks` rocks and `gems` gems, the kinds of `weights`.
    CaveMap& Build(int player, int rocks, int gems, std::vector<int> weights) {
        config->interactableBlocks = Kinds(std::move(weights));
        CaveMap* made = nullptr;
        engine.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& object = scene.CreateGameObject("Cave");
            engine::GameObject& mapObject = scene.CreateGameObject("Map", &object);
            map = &mapObject.AddComponent<CaveTilemap>();
            map->Resize(2, 3);
            for (int column = 0; column < 2; ++column) {
                for (int row = 0; row < 3; ++row) map->SetTile(column, row, engine::Color::White());
            }
            // Rocks and gems are made as children of the cave's object before the cave itself,
            // which is not handed them and has to collect them on its own.
            for (int i = 0; i < rocks; ++i) scene.CreateGameObject("Rock", &object).AddComponent<BreakableBlock>().config = config;
            for (int i = 0; i < gems; ++i) scene.CreateGameObject("Gem", &object).AddComponent<InteractableBlock>().config = config;
            made = &object.AddComponent<CaveMap>();
            made->config = config;
            made->playerIndex = player;
            made->tilemap = map;
            // Packs a report into one vector for easy comparison: the player's index first, then
            // the row's x and y.
            made->rowHitForPlayer = [this](int p, const glm::vec3& at) { rowHits.push_back({float(p), at.x, at.y}); };
            made->rowBrokenForPlayer = [this](int p, const glm::vec3& at) { rowBreaks.push_back({float(p), at.x, at.y}); };
        });
        engine.RunFrames(1);
        return *made;
    }

    engine::testing::TestEngine engine;
    std::shared_ptr<DirtyDiggerGameConfig> config = std::make_shared<DirtyDiggerGameConfig>();
    CaveTilemap* map = nullptr;
    std::vector<glm::vec3> rowHits;
    std::vector<glm::vec3> rowBreaks;
};

TEST_F(CaveMapTest, EveryTwoHitsOrBreaksMakeARowAtTheRowCentreAndABreakClearsItsTile) {
    CaveMap& cave = Build(0, 2, 0, {1});
    EXPECT_EQ(cave.blocks.size(), 2u);
    // Hits 2, 4 and 6 complete a row, and the height reported is that of the completing hit.
    for (int hit = 1; hit <= 6; ++hit) cave.HandleBlockHit(float(hit));
    EXPECT_EQ(cave.blocksHit, 6);
    EXPECT_EQ(rowHits, (std::vector<glm::vec3>{{0.0f, -0.89f, 2.0f}, {0.0f, -0.89f, 4.0f}, {0.0f, -0.89f, 6.0f}}));
    // The breaks at x 0.5 and 1.5 fall in cells (0, 1) and (1, 1), but the row is reported at the
    // cave's own x of -0.89. The third break meets the emptied cell (0, 1) and completes no row.
    for (float x : {0.5f, 1.5f, 0.5f}) cave.HandleBlockBroken({x, 1.5f, 0.0f});
    EXPECT_EQ(cave.blocksBroken, 3);
    EXPECT_EQ(rowBreaks, (std::vector<glm::vec3>{{0.0f, -0.89f, 1.5f}})) << "three breaks make one row";
    EXPECT_FALSE(map->HasTile(0, 1));
    EXPECT_FALSE(map->HasTile(1, 1));
    EXPECT_TRUE(map->HasTile(0, 0)) << "only the broken blocks' cells";

    // The rocks' own reports reach the cave; the other player's cave centres on the right.
    CaveMap& second = Build(1, 1, 0, {1});
    // The test has not set this callback, so the cave must have. One rock reporting twice still
    // makes a row: reports are counted, not different rocks.
    second.blocks.front()->blockHit(3.0f);
    second.blocks.front()->blockHit(3.5f);
    // Three rows are left from the first cave, as Build does not clear the lists.
    ASSERT_EQ(rowHits.size(), 4u);
    EXPECT_EQ(rowHits.back(), glm::vec3(1.0f, 0.89f, 3.5f));
    second.rowHitForPlayer = nullptr;
    second.HandleBlockHit(1.0f);
    second.HandleBlockHit(1.0f);
    EXPECT_EQ(second.blocksHit, 4) << "a missing callback is skipped";
}

TEST_F(CaveMapTest, GemKindsAreDrawnByWeight) {
    // Seeded before Build, since the kinds are drawn by the time it returns.
    engine::Random::InitState(11);
    CaveMap& cave = Build(0, 0, 400, {3, 1});
    int second = 0;
    for (const auto& gem : cave.interactableBlocks) second += gem->blockValueIndex;
    // A quarter of 400 gems is 100, with a standard deviation of about 8.7 (the root of 400 * 0.25
    // * 0.75), so 30 leaves more than three of them. The sum of indices is a count of second-kind
    // gems as long as no index exceeds 1, which the next loop checks.
    EXPECT_NEAR(second, 100, 30) << "about a quarter of the gems are of the second kind";
    for (const auto& gem : cave.interactableBlocks) EXPECT_LE(gem->blockValueIndex, 1);
}

TEST_F(CaveMapTest, WithoutKindsOrWeightsTheGemsKeepKindZero) {
    struct Case {
        std::vector<int> weights;
        const char* warning;
    };
    for (const Case& c : {Case{{}, "No interactable blocks have been set"}, Case{{0, 0}, "weights add up to 0"}}) {
        CaveMap& cave = Build(0, 0, 5, c.weights);
        EXPECT_EQ(engine.log().Count(engine::LogLevel::Warning, c.warning), 1) << c.warning;
        for (const auto& gem : cave.interactableBlocks) EXPECT_EQ(gem->blockValueIndex, 0);
    }
}

}  // namespace
}  // namespace Fizzmoor::DirtyDigger
