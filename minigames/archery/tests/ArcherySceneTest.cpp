#include "minigames/archery/ArcheryScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "gameruntime/core/PartyGameCore.h"
#include "minigames/common/testing/MiniGameSceneTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace Fizzmoor::Archery {
namespace {

class ArcherySceneTest : public Common::testing::MiniGameSceneTest {
protected:
    ArcherySceneTest() : MiniGameSceneTest("Archery: ") { Render(640, 360); }

    size_t Live() { return engine.scenes().FindAll<engine::Rigidbody2D>(false).size(); }
};

TEST_F(ArcherySceneTest, RegistersUnderItsSceneName) {
    RegisterArcheryScene();
    EXPECT_TRUE(engine::SceneManager::IsRegistered("Archery"));
}

TEST_F(ArcherySceneTest, BundledRecordingPlaysAGameToTheEndWithAWinner) {
    ArcherySceneSettings settings;
    settings.input.posesFile = ArcheryScene::RecordingPath();
    settings.randomSeed = 7;
    Common::PartyGameCore& core = Load([settings](engine::Scene& scene) { ArcheryScene::Build(scene, settings); });
    const size_t atStart = Live();
    size_t most = 0;
    ASSERT_TRUE(RunToEnded(core, [&] { most = std::max(most, Live()); }));
    PrintStatesAndScores();
    for (const char* state : {"Initializing", "Setup", "Playing", "Ending", "Ended"}) {
        EXPECT_TRUE(engine.log().Contains(std::string("State updated to ") + state)) << state;
    }
    EXPECT_NE(Score(0), Score(1)) << "the game has a winner";
    EXPECT_GE(std::min(Score(0), Score(1)), 2) << "both players popped balloons";
    EXPECT_TRUE(engine.log().Contains("Archery: game over"));
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, ""), 0) << "a clean run logs no error";
    EXPECT_GT(most, atStart + 3) << "arrows flew";
    EXPECT_LE(most, atStart + 40) << "arrows go again and never pile up";
    engine.LoadScene([](engine::Scene&) {});
    EXPECT_TRUE(engine.scenes().FindAll<engine::Rigidbody2D>(false).empty()) << "nothing spawned outlives its scene";
}

// Bad input: one player only, who walks across the picture and out of it; the game still ends.
TEST_F(ArcherySceneTest, OnePlayerWalkingAcrossStillReachesTheEnd) {
    ArcherySceneSettings settings;
    settings.input.posesFile =
        (std::filesystem::path(ArcheryScene::RecordingPath()).parent_path() / "one-player-walking-across.json").string();
    settings.randomSeed = 3;
    settings.withSetupScreen = false;
    Common::PartyGameCore& core = Load([settings](engine::Scene& scene) { ArcheryScene::Build(scene, settings); });
    ASSERT_TRUE(RunToEnded(core));
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, ""), 0);
}

}  // namespace
}  // namespace Fizzmoor::Archery
