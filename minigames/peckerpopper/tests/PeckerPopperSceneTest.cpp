#include "minigames/peckerpopper/PeckerPopperScene.h"

#include "engine/core/SceneManager.h"
#include "gameruntime/core/PartyGameCore.h"
#include "minigames/common/BubbleBehaviour.h"
#include "minigames/common/testing/MiniGameSceneTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace Fizzmoor::PeckerPopper {
namespace {

class PeckerPopperSceneTest : public Common::testing::MiniGameSceneTest {
protected:
    PeckerPopperSceneTest() : MiniGameSceneTest("PeckerPopper: ") { Render(640, 360); }

    size_t Bubbles() { return engine.scenes().FindAll<Common::BubbleBehaviour>(false).size(); }
};

TEST_F(PeckerPopperSceneTest, RegistersUnderItsSceneName) {
    RegisterPeckerPopperScene();
    EXPECT_TRUE(engine::SceneManager::IsRegistered("PeckerPopper"));
}

TEST_F(PeckerPopperSceneTest, BundledRecordingPlaysAGameToTheEndWithAWinner) {
    PeckerPopperSceneSettings settings;
    settings.input.posesFile = PeckerPopperScene::RecordingPath();
    settings.randomSeed = 7;
    Common::PartyGameCore& core = Load([settings](engine::Scene& scene) { PeckerPopperScene::Build(scene, settings); });
    size_t most = 0;
    ASSERT_TRUE(RunToEnded(core, [&] { most = std::max(most, Bubbles()); }));
    PrintStatesAndScores();
    for (const char* state : {"Initializing", "Setup", "Playing", "Ending", "Ended"}) {
        EXPECT_TRUE(engine.log().Contains(std::string("State updated to ") + state)) << state;
    }
    EXPECT_NE(Score(0), Score(1)) << "the game has a winner";
    EXPECT_GT(std::max(Score(0), Score(1)), 50) << "bubbles were popped";
    EXPECT_EQ(Score(0) % 10, 0) << "ten points a size step";
    EXPECT_EQ(Score(1) % 10, 0) << "ten points a size step";
    EXPECT_TRUE(engine.log().Contains("PeckerPopper: game over"));
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, ""), 0) << "a clean run logs no error";
    EXPECT_LE(most, 2u * PeckerPopperScene::kMostBubbles) << "never more bubbles than the blowers allow";
    engine.LoadScene([](engine::Scene&) {});
    EXPECT_EQ(Bubbles(), 0u) << "nothing spawned outlives its scene";
}

// Bad input: one player only, who walks across the picture and out of it; the game still ends.
TEST_F(PeckerPopperSceneTest, OnePlayerWalkingAcrossStillReachesTheEnd) {
    PeckerPopperSceneSettings settings;
    settings.input.posesFile =
        (std::filesystem::path(PeckerPopperScene::RecordingPath()).parent_path() / "one-player-walking-across.json").string();
    settings.randomSeed = 3;
    settings.withSetupScreen = false;
    Common::PartyGameCore& core = Load([settings](engine::Scene& scene) { PeckerPopperScene::Build(scene, settings); });
    ASSERT_TRUE(RunToEnded(core));
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, ""), 0);
}

}  // namespace
}  // namespace Fizzmoor::PeckerPopper
