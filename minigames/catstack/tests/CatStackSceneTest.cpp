#include "minigames/catstack/CatStackScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "gameruntime/core/PartyGameCore.h"
#include "minigames/catstack/CatBehaviour.h"
#include "minigames/common/testing/MiniGameSceneTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace Fizzmoor::CatStack {
namespace {

class CatStackSceneTest : public Common::testing::MiniGameSceneTest {
protected:
    CatStackSceneTest() : MiniGameSceneTest("CatStack: ") { Render(640, 360); }

    size_t Live() { return engine.scenes().FindAll<engine::Rigidbody2D>(false).size(); }
};

TEST_F(CatStackSceneTest, RegistersUnderItsSceneName) {
    RegisterCatStackScene();
    EXPECT_TRUE(engine::SceneManager::IsRegistered("CatStack"));
}

TEST_F(CatStackSceneTest, HeightsGiveTenPointsAUnit) {
    EXPECT_EQ(CatStackScene::PointsForHeight(0.0f), 0);
    EXPECT_EQ(CatStackScene::PointsForHeight(-1.0f), 0);
    EXPECT_EQ(CatStackScene::PointsForHeight(1.84f), 18);
    EXPECT_EQ(CatStackScene::PointsForHeight(2.86f), 29);
    EXPECT_EQ(CatStackScene::PointsForHeight(std::nanf("")), 0);
}

TEST_F(CatStackSceneTest, BundledRecordingPlaysAGameToTheEndWithAWinner) {
    CatStackSceneSettings settings;
    settings.input.posesFile = CatStackScene::RecordingPath();
    settings.randomSeed = 7;
    Common::PartyGameCore& core = Load([settings](engine::Scene& scene) { CatStackScene::Build(scene, settings); });
    const size_t atStart = Live();
    size_t most = 0;
    int landed = 0;
    int missed = 0;
    ASSERT_TRUE(RunToEnded(core, [&] {
        most = std::max(most, Live());
        int l = 0;
        int m = 0;
        for (const CatBehaviour* cat : engine.scenes().FindAll<CatBehaviour>(false)) {
            l += cat->landed ? 1 : 0;
            m += cat->walkingAway ? 1 : 0;
        }
        landed = std::max(landed, l);
        missed = std::max(missed, m);
    }));
    PrintStatesAndScores();
    for (const char* state : {"Initializing", "Setup", "Playing", "Ending", "Ended"}) {
        EXPECT_TRUE(engine.log().Contains(std::string("State updated to ") + state)) << state;
    }
    EXPECT_NE(Score(0), Score(1)) << "the game has a winner";
    EXPECT_GT(std::max(Score(0), Score(1)), 20) << "a stack grew above the first cat";
    EXPECT_GE(landed, 3) << "cats landed on the stacks";
    EXPECT_GE(missed, 1) << "some cats missed and walked off";
    EXPECT_TRUE(engine.log().Contains("CatStack: game over"));
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, ""), 0) << "a clean run logs no error";
    EXPECT_LE(most, atStart + 30) << "cats and saucers that are done go";
    engine.LoadScene([](engine::Scene&) {});
    EXPECT_TRUE(engine.scenes().FindAll<engine::Rigidbody2D>(false).empty()) << "nothing spawned outlives its scene";
}

// Bad input: one player only, who walks across the picture and out of it; the game still ends.
TEST_F(CatStackSceneTest, OnePlayerWalkingAcrossStillReachesTheEnd) {
    CatStackSceneSettings settings;
    settings.input.posesFile =
        (std::filesystem::path(CatStackScene::RecordingPath()).parent_path() / "one-player-walking-across.json").string();
    settings.randomSeed = 3;
    settings.withSetupScreen = false;
    Common::PartyGameCore& core = Load([settings](engine::Scene& scene) { CatStackScene::Build(scene, settings); });
    ASSERT_TRUE(RunToEnded(core));
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, ""), 0);
}

}  // namespace
}  // namespace Fizzmoor::CatStack
