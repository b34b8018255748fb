#include "minigames/volleyball/VolleyballScene.h"

#include "engine/core/SceneManager.h"
#include "gameruntime/core/PartyGameCore.h"
#include "minigames/common/VolleyballBehaviour.h"
#include "minigames/common/testing/MiniGameSceneTest.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Fizzmoor::Volleyball {
namespace {

using Fizzmoor::Common::PartyGameCore;

class VolleyballSceneTest : public Common::testing::MiniGameSceneTest {
protected:
    VolleyballSceneTest() : MiniGameSceneTest("DevidozVolleyball: ") { Render(640, 360); }
};

TEST_F(VolleyballSceneTest, RegistersUnderItsSceneName) {
    VolleyballScene::Register();
    EXPECT_TRUE(engine::SceneManager::IsRegistered("DevidozVolleyball"));
}

TEST_F(VolleyballSceneTest, BundledRecordingPlaysAGameToTheEndWithAWinner) {
    VolleyballSceneSettings settings;
    settings.input.posesFile = VolleyballScene::RecordingPath();
    settings.randomSeed = 3;
    PartyGameCore& core = Load(&VolleyballScene::Build, settings);
    ASSERT_TRUE(RunToEnded(core));
    PrintStatesAndScores();
    ExpectEveryStateAWinnerAndACleanEnd();
    EXPECT_GT(std::max(Score(0), Score(1)), 0) << "points were played";
    ExpectNoneOutlivesTheScene<Common::VolleyballBehaviour>();
}

TEST_F(VolleyballSceneTest, OnePlayerWalkingAcrossStillReachesTheEnd) {
    VolleyballSceneSettings settings;
    settings.randomSeed = 3;
    ExpectOnePlayerWalkingAcrossReachesTheEnd(&VolleyballScene::Build, settings);
}

}  // namespace
}  // namespace Fizzmoor::Volleyball
