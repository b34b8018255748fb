#include "minigames/catapult/CatapultScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "gameruntime/core/PartyGameCore.h"
#include "minigames/common/testing/MiniGameSceneTest.h"
#include "minigames/common/CatapultBehaviour.h"
#include "engine/physics2d/Rigidbody2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace Fizzmoor::Catapult {
namespace {

class CatapultSceneTest : public Common::testing::MiniGameSceneTest {
protected:
    CatapultSceneTest() : MiniGameSceneTest("Catapult: ") { Render(640, 360); }

    size_t Live() { return engine.scenes().FindAll<engine::Rigidbody2D>(false).size(); }
};

TEST_F(CatapultSceneTest, RegistersUnderItsSceneName) {
    RegisterCatapultScene();
    EXPECT_TRUE(engine::SceneManager::IsRegistered("Catapult"));
}

TEST_F(CatapultSceneTest, BundledRecordingPlaysAGameToTheEndWithAWinner) {
    CatapultSceneSettings settings;
    settings.input.posesFile = CatapultScene::RecordingPath();
    settings.randomSeed = 7;
    Common::PartyGameCore& core = Load([settings](engine::Scene& scene) { CatapultScene::Build(scene, settings); });
    const size_t atStart = Live();
    size_t most = 0;
    ASSERT_TRUE(RunToEnded(core, [&] { most = std::max(most, Live()); }));
    PrintStatesAndScores();
    for (const char* state : {"Initializing", "Setup", "Playing", "Ending", "Ended"}) {
        EXPECT_TRUE(engine.log().Contains(std::string("State updated to ") + state)) << state;
    }
    EXPECT_NE(Score(0), Score(1)) << "the game has a winner";
    EXPECT_GT(std::max(Score(0), Score(1)), 1) << "rocks landed in the baskets";
    EXPECT_GE(engine.log().Count("Lever hit with force"), 10) << "the levers fired the catapults";
    EXPECT_TRUE(engine.log().Contains("Catapult: game over"));
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, ""), 0) << "a clean run logs no error";
    EXPECT_LE(most, atStart + 12) << "rocks go again and never pile up";
    engine.LoadScene([](engine::Scene&) {});
    EXPECT_TRUE(engine.scenes().FindAll<engine::Rigidbody2D>(false).empty()) << "nothing spawned outlives its scene";
}

// Bad input: one player only, who walks across the picture and out of it; the game still ends.
TEST_F(CatapultSceneTest, OnePlayerWalkingAcrossStillReachesTheEnd) {
    CatapultSceneSettings settings;
    settings.input.posesFile =
        (std::filesystem::path(CatapultScene::RecordingPath()).parent_path() / "one-player-walking-across.json").string();
    settings.randomSeed = 3;
    settings.withSetupScreen = false;
    Common::PartyGameCore& core = Load([settings](engine::Scene& scene) { CatapultScene::Build(scene, settings); });
    ASSERT_TRUE(RunToEnded(core));
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, ""), 0);
}

}  // namespace
}  // namespace Fizzmoor::Catapult
