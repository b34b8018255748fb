#include "minigames/shakeitoff/ShakeItOffScene.h"

#include "engine/core/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/storage/AppPaths.h"
#include "gameruntime/core/PartyGameCore.h"
#include "minigames/shakeitoff/StickyAttacker.h"
#include "minigames/shakeitoff/StickyAttackerPoseNodeFollower.h"

#include "minigames/common/testing/MiniGameSceneTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>

namespace Fizzmoor::ShakeItOff {
namespace {

using Fizzmoor::Common::GameState;
using Fizzmoor::Common::PartyGameCore;


class ShakeItOffSceneTest : public Common::testing::MiniGameSceneTest {
protected:
    ShakeItOffSceneTest() : MiniGameSceneTest("ShakeItOff: ") {}

    PartyGameCore& Load(const ShakeItOffSceneSettings& settings) {
        return MiniGameSceneTest::Load([settings](engine::Scene& scene) { ShakeItOffScene::Build(scene, settings); });
    }
};

TEST_F(ShakeItOffSceneTest, RegistersUnderItsSceneName) {
    ShakeItOffScene::Register();
    EXPECT_TRUE(engine::SceneManager::IsRegistered("ShakeItOff"));
}

// The whole scene on the bundled recording of two players shaking critters off in bursts.
TEST_F(ShakeItOffSceneTest, TheShakingRecordingPlaysAGameToTheEndWithAWinner) {
    ShakeItOffSceneSettings settings;
    settings.input.posesFile = ShakeItOffScene::ShakeRecordingPath();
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
        if (line.message.find("ShakeItOff: ") != std::string::npos || line.message.find("State updated") != std::string::npos) {
            std::cout << "  [game] " << line.message << "\n";
        }
    }
    for (const char* state : {"Setup", "Playing", "Ending", "Ended"}) {
        EXPECT_TRUE(engine.log().Contains(std::string("State updated to ") + state)) << state;
    }
    // A joint due to break with no velocity kept logs its error and holds on: the one error a clean
    // run may log.
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, "") - engine.log().Count(engine::LogLevel::Error, "No samples available"), 0)
        << "a clean run logs no other error";
    const int left = Score(0), right = Score(1);
    EXPECT_NE(left, right) << "the run has a winner";
    EXPECT_TRUE(left != 0 || right != 0) << "critters were shaken off (and landed on the other player)";
    EXPECT_TRUE(engine.log().Contains(left > right ? "winner Player 1" : "winner Player 2"));
    for (StickyAttacker* critter : engine.scenes().FindAll<StickyAttacker>(false)) {
        EXPECT_GT(critter->transform().position().y, StickyAttacker::kFallOutY) << "nothing left falling";
    }
    RecordProperty("leftScore", left);
    RecordProperty("rightScore", right);
}

// Bad input: nobody in view, so no critter appears; the time limit ends a tie.
TEST_F(ShakeItOffSceneTest, AGameWithNobodySeenEndsByTimeInATie) {
    ShakeItOffSceneSettings settings;
    settings.withSetupScreen = false;
    settings.input.posesFile = "assets/poses/no-such-recording.json";
    PartyGameCore& core = Load(settings);
    ASSERT_TRUE(RunToEnded(core));
    EXPECT_EQ(Score(0), 0);
    EXPECT_EQ(Score(1), 0);
    EXPECT_TRUE(engine.scenes().FindAll<StickyAttacker>(false).empty());
}

// Bad input: one player only; critters go to that player alone and the game still ends.
TEST_F(ShakeItOffSceneTest, AGameWithOnePlayerOnlyStillEnds) {
    ShakeItOffSceneSettings settings;
    settings.withSetupScreen = false;
    settings.input.posesFile = (engine::AppPaths::StreamingAssetsPath() / "poses" / "one-player-standing.json").string();
    PartyGameCore& core = Load(settings);
    ASSERT_TRUE(RunToEnded(core));
    EXPECT_EQ(Score(1), 0) << "no critter goes to a player never seen";
}

}  // namespace
}  // namespace Fizzmoor::ShakeItOff
