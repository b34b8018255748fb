#include "minigames/airhockey/AirHockeyScene.h"

#include "engine/core/SceneManager.h"
#include "gameruntime/core/PartyGameCore.h"
#include "minigames/airhockey/HockeyPlayerBehaviour.h"
#include "minigames/common/testing/MiniGameSceneTest.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Fizzmoor::AirHockey {
namespace {

using Fizzmoor::Common::PartyGameCore;

class AirHockeySceneTest : public Common::testing::MiniGameSceneTest {
protected:
    AirHockeySceneTest() : MiniGameSceneTest("AirHockey: ") { Render(640, 360); }
};

TEST_F(AirHockeySceneTest, RegistersUnderItsSceneName) {
    AirHockeyScene::Register();
    EXPECT_TRUE(engine::SceneManager::IsRegistered("AirHockey"));
}

TEST_F(AirHockeySceneTest, BundledRecordingPlaysAGameToTheEndWithAWinner) {
    AirHockeySceneSettings settings;
    settings.input.posesFile = AirHockeyScene::RecordingPath();
    settings.randomSeed = 5;
    PartyGameCore& core = Load(&AirHockeyScene::Build, settings);
    ASSERT_TRUE(RunToEnded(core));
    PrintStatesAndScores();
    ExpectEveryStateAWinnerAndACleanEnd();
    EXPECT_GT(std::max(Score(0), Score(1)), 0) << "goals were scored";
    ExpectNoneOutlivesTheScene<HockeyPlayerBehaviour>();
}

TEST_F(AirHockeySceneTest, OnePlayerWalkingAcrossStillReachesTheEnd) {
    AirHockeySceneSettings settings;
    settings.randomSeed = 3;
    ExpectOnePlayerWalkingAcrossReachesTheEnd(&AirHockeyScene::Build, settings);
}

}  // namespace
}  // namespace Fizzmoor::AirHockey
