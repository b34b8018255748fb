#include "minigames/vovivovivovize/RocketWranglerScene.h"

#include "engine/core/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/storage/AppPaths.h"
#include "gameruntime/core/PartyGameCore.h"
#include "minigames/vovivovivovize/RocketAttacker.h"
#include "minigames/vovivovivovize/RocketTargetPoseNodeFollower.h"

#include "minigames/common/testing/MiniGameSceneTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>

namespace Fizzmoor::RocketWrangler {
namespace {

using Fizzmoor::Common::GameState;
using Fizzmoor::Common::PartyGameCore;


class RocketWranglerSceneTest : public Common::testing::MiniGameSceneTest {
protected:
    RocketWranglerSceneTest() : MiniGameSceneTest("RocketWrangler: ") {}

    PartyGameCore& Load(const RocketWranglerSceneSettings& settings) {
        return MiniGameSceneTest::Load([settings](engine::Scene& scene) { RocketWranglerScene::Build(scene, settings); });
    }
};

TEST_F(RocketWranglerSceneTest, RegistersUnderItsSceneName) {
    RocketWranglerScene::Register();
    EXPECT_TRUE(engine::SceneManager::IsRegistered("RocketWrangler"));
}

// The whole scene on the bundled recording of one player dodging and one standing still.
TEST_F(RocketWranglerSceneTest, TheDodgingRecordingPlaysAGameToTheEndWithAWinner) {
    RocketWranglerSceneSettings settings;
    settings.input.posesFile = RocketWranglerScene::DodgeRecordingPath();
    Render();
    PartyGameCore& core = Load(settings);
    double playedFrom = -1.0, playedTo = -1.0;
    core.state.Subscribe([&](const GameState& state) {
        if (state == GameState::Playing && playedFrom < 0) playedFrom = engine::Time::time();
        if (state == GameState::Ending && playedTo < 0) playedTo = engine::Time::time();
    }).AddTo(core.destroyCancellationToken());
    ASSERT_TRUE(RunToEnded(core));
    std::cout << "  [game] played " << playedTo - playedFrom << " s\n";
    for (const engine::testing::LogLine& line : engine.log().Lines()) {
        if (line.message.find("RocketWrangler: ") != std::string::npos || line.message.find("State updated") != std::string::npos) {
            std::cout << "  [game] " << line.message << "\n";
        }
    }
    for (const char* state : {"Setup", "Playing", "Ending", "Ended"}) {
        EXPECT_TRUE(engine.log().Contains(std::string("State updated to ") + state)) << state;
    }
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, ""), 0) << "a clean run logs no error";
    const int left = Score(0), right = Score(1);
    EXPECT_NE(left, right) << "the run has a winner";
    EXPECT_LT(std::min(left, right), 5) << "rockets hit";
    EXPECT_TRUE(engine.log().Contains(left > right ? "winner Player 1" : "winner Player 2"));
    engine.RunFrames(60 * 3, kFrame);
    EXPECT_TRUE(engine.scenes().FindAll<RocketAttacker>(false).empty()) << "no rocket outlives the game";
    EXPECT_TRUE(engine.scenes().FindAll<RocketTargetPoseNodeFollower>(false).empty()) << "nor a marker";
    RecordProperty("leftLives", left);
    RecordProperty("rightLives", right);
}

// Bad input: nobody in view, so no rocket is fired; the countdown ends a tie.
TEST_F(RocketWranglerSceneTest, AGameWithNobodySeenEndsByTimeInATie) {
    RocketWranglerSceneSettings settings;
    settings.withSetupScreen = false;
    settings.input.posesFile = "assets/poses/no-such-recording.json";
    PartyGameCore& core = Load(settings);
    ASSERT_TRUE(RunToEnded(core));
    EXPECT_EQ(Score(0), 5);
    EXPECT_EQ(Score(1), 5);
    EXPECT_TRUE(engine.scenes().FindAll<RocketAttacker>(false).empty());
}

// Bad input: one player only; rockets go at that player alone and the game still ends.
TEST_F(RocketWranglerSceneTest, AGameWithOnePlayerOnlyStillEnds) {
    RocketWranglerSceneSettings settings;
    settings.withSetupScreen = false;
    settings.input.posesFile = (engine::AppPaths::StreamingAssetsPath() / "poses" / "one-player-standing.json").string();
    PartyGameCore& core = Load(settings);
    ASSERT_TRUE(RunToEnded(core));
    EXPECT_EQ(Score(1), 5) << "nothing is fired at a player never seen";
}

}  // namespace
}  // namespace Fizzmoor::RocketWrangler
