#include "minigames/logbreaker/LogBreakerScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "gameruntime/core/PartyGameCore.h"
#include "minigames/common/testing/MiniGameSceneTest.h"
#include "minigames/logbreaker/LogBehaviour.h"
#include "engine/physics2d/Rigidbody2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace Fizzmoor::LogBreaker {
namespace {

class LogBreakerSceneTest : public Common::testing::MiniGameSceneTest {
protected:
    LogBreakerSceneTest() : MiniGameSceneTest("LogBreaker: ") { Render(640, 360); }
};

TEST_F(LogBreakerSceneTest, RegistersUnderItsSceneName) {
    RegisterLogBreakerScene();
    EXPECT_TRUE(engine::SceneManager::IsRegistered("LogBreaker"));
}

TEST_F(LogBreakerSceneTest, BundledRecordingPlaysAGameToTheEndWithAWinner) {
    LogBreakerSceneSettings settings;
    settings.input.posesFile = LogBreakerScene::RecordingPath();
    settings.randomSeed = 7;
    Common::PartyGameCore& core = Load(&LogBreakerScene::Build, settings);
    const size_t atStart = LiveCount<engine::Rigidbody2D>();
    size_t most = 0;
    int logsSeen = 0;
    ASSERT_TRUE(RunToEnded(core, [&] {
        most = std::max(most, LiveCount<engine::Rigidbody2D>());
        logsSeen = std::max(logsSeen, static_cast<int>(engine.scenes().FindAll<LogBehaviour>(false).size()));
    }));
    PrintStatesAndScores();
    ExpectEveryStateAWinnerAndACleanEnd();
    EXPECT_GT(std::max(Score(0), Score(1)), 2) << "logs were broken";
    EXPECT_GT(logsSeen, 0);
    // Room for the pieces of the last few chops; pieces never removed would grow with every chop.
    EXPECT_LE(most, atStart + 250) << "logs, planks and splinters go again and never pile up";
    ExpectNoneOutlivesTheScene<LogBehaviour>();
}

// Bad input: one player only, who walks across the picture and out of it; the game still ends.
TEST_F(LogBreakerSceneTest, OnePlayerWalkingAcrossStillReachesTheEnd) {
    LogBreakerSceneSettings settings;
    settings.randomSeed = 3;
    ExpectOnePlayerWalkingAcrossReachesTheEnd(&LogBreakerScene::Build, settings);
}

}  // namespace
}  // namespace Fizzmoor::LogBreaker
