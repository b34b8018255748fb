#include "minigames/shakeitoff/ShakeItOffScene.h"

#include "engine/core/SceneManager.h"
#include "engine/storage/AppPaths.h"
#include "gameruntime/core/PartyGameCore.h"
#include "minigames/shakeitoff/StickyAttacker.h"
#include "minigames/shakeitoff/StickyAttackerPoseNodeFollower.h"

#include "minigames/common/testing/MiniGameSceneTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

namespace Fizzmoor::ShakeItOff {
namespace {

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
    ASSERT_TRUE(RunToEnded(core));
    std::cout << "  [game] played " << PlayedSeconds() << " s\n";
    PrintStatesAndScores();
    ExpectEveryState();
    // A joint due to break with no velocity kept logs its error and holds on: the one error a clean
    // run may log.
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, "") - engine.log().Count(engine::LogLevel::Error, "No samples available"), 0)
        << "a clean run logs no other error";
    const int left = Score(0), right = Score(1);
    EXPECT_TRUE(left != 0 || right != 0) << "critters were shaken off (and landed on the other player)";
    ExpectTheWinnerAsLogged();
    for (StickyAttacker* critter : engine.scenes().FindAll<StickyAttacker>(false)) {
        EXPECT_GT(critter->transform().position().y, StickyAttacker::kFallOutY) << "nothing left falling";
    }
    RecordProperty("leftScore", left);
    RecordProperty("rightScore", right);
}

// Bad input: nobody in view, so no critter appears; the time limit ends a tie.
TEST_F(ShakeItOffSceneTest, AGameWithNobodySeenEndsByTimeInATie) {
    PartyGameCore& core = Load(NobodySeen(ShakeItOffSceneSettings{}));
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
