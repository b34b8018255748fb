#include "minigames/chopperrace/ChopperRaceScene.h"

#include "engine/core/SceneManager.h"
#include "gameruntime/core/PartyGameCore.h"
#include "minigames/chopperrace/ChopperBehavior.h"
#include "minigames/common/testing/MiniGameSceneTest.h"

#include <gtest/gtest.h>

namespace Fizzmoor::ChopperRace {
namespace {

using Fizzmoor::Common::PartyGameCore;

class ChopperRaceSceneTest : public Common::testing::MiniGameSceneTest {
protected:
    ChopperRaceSceneTest() : MiniGameSceneTest("ChopperRace: ") {}

    PartyGameCore& Load(ChopperRaceSceneSettings settings) {
        settings.randomSeed = 7;
        return MiniGameSceneTest::Load([settings](engine::Scene& scene) { ChopperRaceScene::Build(scene, settings); });
    }
};

TEST_F(ChopperRaceSceneTest, RegistersUnderItsSceneName) {
    ChopperRaceScene::Register();
    EXPECT_TRUE(engine::SceneManager::IsRegistered("ChopperRace"));
}

// The whole scene on its bundled recording: player one shakes the hips all the time, player two
// with pauses; the best heights decide.
TEST_F(ChopperRaceSceneTest, TheHipShakingRecordingPlaysARaceToTheEndWithAWinner) {
    ChopperRaceSceneSettings settings;
    settings.input.posesFile = ChopperRaceScene::RecordingPath();
    Render();
    PartyGameCore& core = Load(settings);
    ASSERT_TRUE(RunToEnded(core));
    PrintStatesAndScores();
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, ""), 0) << "a clean run logs no error";
    const int left = Score(0), right = Score(1);
    EXPECT_GT(left, 20) << "player one's chopper climbed";
    ExpectTheWinnerAsLogged();
    for (ChopperBehavior* chopper : engine.scenes().FindAll<ChopperBehavior>(false)) {
        EXPECT_LE(chopper->score, chopper->maxScore);
        EXPECT_LE(chopper->maxScore, 100);
    }
    RecordProperty("leftScore", left);
    RecordProperty("rightScore", right);
}

// Bad input: nobody in view; both choppers stay on the ground and the race ends in a tie.
TEST_F(ChopperRaceSceneTest, ARaceWithNobodySeenEndsByTimeInATie) {
    PartyGameCore& core = Load(NobodySeen(ChopperRaceSceneSettings{}));
    ASSERT_TRUE(RunToEnded(core));
    EXPECT_EQ(Score(0), 0);
    EXPECT_EQ(Score(1), 0);
}

// Bad input: one player only, who walks across the picture and out of it.
TEST_F(ChopperRaceSceneTest, ARaceWithOnePlayerWalkingAwayStillEnds) {
    PartyGameCore& core = Load(OnePlayerWalkingAcross(ChopperRaceSceneSettings{}));
    ASSERT_TRUE(RunToEnded(core));
    EXPECT_EQ(Score(1), 0) << "nobody flies player two's chopper";
}

}  // namespace
}  // namespace Fizzmoor::ChopperRace
