#include "minigames/rurerorazov/RureRorazovScene.h"

#include "engine/core/SceneManager.h"
#include "gameruntime/core/PartyGameCore.h"
#include "minigames/common/testing/MiniGameSceneTest.h"
#include "minigames/rurerorazov/MudTarget.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Fizzmoor::PortholePatch {
namespace {

using Fizzmoor::Common::PartyGameCore;

class RureRorazovSceneTest : public Common::testing::MiniGameSceneTest {
protected:
    RureRorazovSceneTest() : MiniGameSceneTest("HolePatcher: ") {}

    PartyGameCore& Load(RureRorazovSceneSettings settings) {
        settings.randomSeed = 7;
        return MiniGameSceneTest::Load([settings](engine::Scene& scene) { RureRorazovScene::Build(scene, settings); });
    }

    int Splats() { return static_cast<int>(engine.scenes().FindAll<MudTarget>(false).size()); }
};

TEST_F(RureRorazovSceneTest, RegistersUnderItsSceneName) {
    RureRorazovScene::Register();
    EXPECT_TRUE(engine::SceneManager::IsRegistered("HolePatcher"));
}

// The whole scene on its bundled recording: both players scrub, player one faster.
TEST_F(RureRorazovSceneTest, TheScrubbingRecordingPlaysAGameToTheEndWithAWinner) {
    RureRorazovSceneSettings settings;
    settings.input.posesFile = RureRorazovScene::RecordingPath();
    Render();
    PartyGameCore& core = Load(settings);
    int most = 0;
    ASSERT_TRUE(RunToEnded(core, [&] { most = std::max(most, Splats()); }));
    PrintStatesAndScores();
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, ""), 0) << "a clean run logs no error";
    const int left = Score(0), right = Score(1);
    EXPECT_GT(left + right, 4) << "splats were cleaned";
    ExpectTheWinnerAsLogged();
    // Four live splats a player at most, plus cleaned ones still popping away.
    EXPECT_LE(most, 12) << "splats do not pile up";
    EXPECT_EQ(Splats(), 0) << "the end removes every splat";
    RecordProperty("leftScore", left);
    RecordProperty("rightScore", right);
}

// Bad input: nobody in view; splats arrive but nobody scrubs, and time ends a tie.
TEST_F(RureRorazovSceneTest, AGameWithNobodySeenEndsByTimeInATie) {
    PartyGameCore& core = Load(NobodySeen(RureRorazovSceneSettings{}));
    ASSERT_TRUE(RunToEnded(core));
    EXPECT_EQ(Score(0), 0);
    EXPECT_EQ(Score(1), 0);
}

// Bad input: one player only, who walks across the picture and out of it.
TEST_F(RureRorazovSceneTest, AGameWithOnePlayerWalkingAwayStillEnds) {
    PartyGameCore& core = Load(OnePlayerWalkingAcross(RureRorazovSceneSettings{}));
    ASSERT_TRUE(RunToEnded(core));
    EXPECT_EQ(Score(1), 0) << "nobody scrubs for player two";
}

}  // namespace
}  // namespace Fizzmoor::PortholePatch
