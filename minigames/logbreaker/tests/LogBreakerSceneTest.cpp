#include "minigames/logbreaker/LogBreakerScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "gameruntime/core/PartyGameCore.h"
#include "minigames/common/testing/MiniGameSceneTest.h"
#include "minigames/logbreaker/LogBehaviour.h"
#include "engine/physics2d/Rigidbody2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace Fizzmoor::LogBreaker {
namespace {

class LogBreakerSceneTest : public Common::testing::MiniGameSceneTest {
protected:
    LogBreakerSceneTest() : MiniGameSceneTest("LogBreaker: ") { Render(640, 360); }

    size_t Live() { return engine.scenes().FindAll<engine::Rigidbody2D>(false).size(); }
};

TEST_F(LogBreakerSceneTest, RegistersUnderItsSceneName) {
    RegisterLogBreakerScene();
    EXPECT_TRUE(engine::SceneManager::IsRegistered("LogBreaker"));
}

TEST_F(LogBreakerSceneTest, BundledRecordingPlaysAGameToTheEndWithAWinner) {
    LogBreakerSceneSettings settings;
    settings.input.posesFile = LogBreakerScene::RecordingPath();
    settings.randomSeed = 7;
    Common::PartyGameCore& core = Load([settings](engine::Scene& scene) { LogBreakerScene::Build(scene, settings); });
    const size_t atStart = Live();
    size_t most = 0;
    int logsSeen = 0;
    ASSERT_TRUE(RunToEnded(core, [&] {
        most = std::max(most, Live());
        logsSeen = std::max(logsSeen, static_cast<int>(engine.scenes().FindAll<LogBehaviour>(false).size()));
    }));
    PrintStatesAndScores();
    for (const char* state : {"Initializing", "Setup", "Playing", "Ending", "Ended"}) {
        EXPECT_TRUE(engine.log().Contains(std::string("State updated to ") + state)) << state;
    }
    EXPECT_NE(Score(0), Score(1)) << "the game has a winner";
    EXPECT_GT(std::max(Score(0), Score(1)), 2) << "logs were broken";
    EXPECT_TRUE(engine.log().Contains("LogBreaker: game over"));
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, ""), 0) << "a clean run logs no error";
    EXPECT_GT(logsSeen, 0);
    // Room for the pieces of the last few chops; pieces never removed would grow with every chop.
    EXPECT_LE(most, atStart + 250) << "logs, planks and splinters go again and never pile up";
    engine.LoadScene([](engine::Scene&) {});
    EXPECT_TRUE(engine.scenes().FindAll<LogBehaviour>(false).empty()) << "nothing spawned outlives its scene";
}

// Bad input: one player only, who walks across the picture and out of it; the game still ends.
TEST_F(LogBreakerSceneTest, OnePlayerWalkingAcrossStillReachesTheEnd) {
    LogBreakerSceneSettings settings;
    settings.input.posesFile =
        (std::filesystem::path(LogBreakerScene::RecordingPath()).parent_path() / "one-player-walking-across.json").string();
    settings.randomSeed = 3;
    settings.withSetupScreen = false;
    Common::PartyGameCore& core = Load([settings](engine::Scene& scene) { LogBreakerScene::Build(scene, settings); });
    ASSERT_TRUE(RunToEnded(core));
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, ""), 0);
}

}  // namespace
}  // namespace Fizzmoor::LogBreaker
