#include "minigames/bunnyslope/BunnySlopeScene.h"

#include "engine/anim/ParticleSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "gameruntime/core/PartyGameCore.h"
#include "minigames/bunnyslope/BunnySled.h"
#include "minigames/common/BunnyBehaviour.h"
#include "minigames/common/testing/MiniGameSceneTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace Fizzmoor::BunnySlope {
namespace {

class BunnySlopeSceneTest : public Common::testing::MiniGameSceneTest {
protected:
    BunnySlopeSceneTest() : MiniGameSceneTest("BunnySlope: ") { Render(640, 360); }

    std::vector<BunnySled*> Sleds() { return engine.scenes().FindAll<BunnySled>(false); }
    // Player (0 or 1) of a bunny, from the slope it is on.
    static int PlayerOf(const BunnySled& sled) { return sled.footY == BunnySlopeScene::kFootY[0] ? 0 : 1; }
};

TEST_F(BunnySlopeSceneTest, RegistersUnderItsSceneName) {
    RegisterBunnySlopeScene();
    EXPECT_TRUE(engine::SceneManager::IsRegistered("BunnySlope"));
}

TEST_F(BunnySlopeSceneTest, BundledRecordingPlaysAGameToTheEndWithAWinner) {
    BunnySlopeSceneSettings settings;
    settings.input.posesFile = BunnySlopeScene::RecordingPath();
    Common::PartyGameCore& core = Load(&BunnySlopeScene::Build, settings);
    bool bunniesBeforePlay = false;
    bool scoresBeforePlay = false;
    std::array<float, 2> highest{-100.0f, -100.0f};
    std::array<float, 2> last{};  // at the end of play
    std::array<float, 2> timePoints{};
    size_t mostPuffs = 0;
    ASSERT_TRUE(RunToEnded(core, [&] {
        mostPuffs = std::max(mostPuffs, engine.scenes().FindAll<engine::ParticleSystem>(false).size());
        const Common::GameState state = core.gameStateChannel->gameState.Value();
        const std::vector<BunnySled*> sleds = Sleds();
        if (state == Common::GameState::Initializing || state == Common::GameState::Setup) {
            bunniesBeforePlay |= !sleds.empty();
            scoresBeforePlay |= Score(0) != 0 || Score(1) != 0;
        }
        if (!Common::GameStateExtensions::IsConsideredActive(state)) return;
        for (const BunnySled* sled : sleds) {
            const size_t p = static_cast<size_t>(PlayerOf(*sled));
            highest[p] = std::max(highest[p], sled->slopeX());
            last[p] = sled->slopeX();
            if (const auto* score = sled->gameObject().GetComponent<Common::BunnyBehaviour>()) timePoints[p] = score->totalPoints;
        }
    }));
    ExpectEveryStateAWinnerAndACleanEnd();
    std::cout << "  [game] scores " << Score(0) << " - " << Score(1) << ", bunnies at x " << last[0] << " and " << last[1]
              << " (highest " << highest[0] << ", " << highest[1] << ")\n";
    EXPECT_FALSE(bunniesBeforePlay) << "the bunnies come when play starts";
    EXPECT_FALSE(scoresBeforePlay);
    // Player one hops more often, so their bunny is higher and they win.
    EXPECT_GT(last[0], last[1]);
    EXPECT_GT(Score(0), Score(1));
    EXPECT_GT(highest[1], BunnySlopeScene::kLowestX + 1.0f) << "player two's hops count too";
    // Both bunnies count the same time; only the place on the slope tells them apart, up to its
    // fifty points (the scores are taken at most 0.2 s before the end of play).
    EXPECT_FLOAT_EQ(timePoints[0], timePoints[1]) << "both bunnies count the same time";
    EXPECT_GE(timePoints[0], 8.0f * 29.0f) << "eight points a second of a 30 s game";
    EXPECT_LT(Score(0) - Score(1), 50);
    const auto distancePoints = [](float x) {
        return (x - Common::BunnyBehaviour::kSlopeLeft) / (Common::BunnyBehaviour::kSlopeRight - Common::BunnyBehaviour::kSlopeLeft) * 50.0f;
    };
    EXPECT_NEAR(Score(0) - Score(1), distancePoints(last[0]) - distancePoints(last[1]), 5.0f);
    EXPECT_GT(mostPuffs, 0u) << "a hop throws up snow";
    EXPECT_LE(mostPuffs, 6u) << "and the snow goes";
    ExpectNoneOutlivesTheScene<BunnySled>();
}

// Bad input: one player only, who walks across the picture and out of it; the game still ends.
TEST_F(BunnySlopeSceneTest, OnePlayerWalkingAcrossStillReachesTheEnd) {
    BunnySlopeSceneSettings settings;
    ExpectOnePlayerWalkingAcrossReachesTheEnd(&BunnySlopeScene::Build, settings);
}

}  // namespace
}  // namespace Fizzmoor::BunnySlope
