/*
 * Plays the built game scene from start to end through the shared scene fixture, once driven by
 * the bundled pose recording and once with a single walking player. Both runs fix their random
 * seed. A separate test covers the scene's registration by name.
 */
#include "minigames/redlightgreenlight/RedLightGreenLightScene.h"

#include "engine/core/SceneManager.h"
#include "gameruntime/core/PartyGameCore.h"
#include "minigames/common/RocketBehaviour.h"
#include "minigames/common/testing/MiniGameSceneTest.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Fizzmoor::RedLightGreenLight {
namespace {

using Fizzmoor::Common::PartyGameCore;

class RedLightGreenLightSceneTest : public Common::testing::MiniGameSceneTest {
protected:
    RedLightGreenLightSceneTest() : MiniGameSceneTest("RedLightGreenLight: ") { Render(640, 360); }
};

TEST_F(RedLightGreenLightSceneTest, RegistersUnderItsSceneName) {
    RedLightGreenLightScene::Register();
    EXPECT_TRUE(engine::SceneManager::IsRegistered("RedLightGreenLight"));
}

TEST_F(RedLightGreenLightSceneTest, BundledRecordingPlaysAGameToTheEndWithAWinner) {
    RedLightGreenLightSceneSettings settings;
    settings.input.posesFile = RedLightGreenLightScene::RecordingPath();
    settings.randomSeed = 11;
    PartyGameCore& core = Load(&RedLightGreenLightScene::Build, settings);
    size_t mostLive = 0;
    // The callback keeps the peak rocket count during play, because a count taken after the end
    // would miss rockets already removed.
    ASSERT_TRUE(RunToEnded(core, [&] { mostLive = std::max(mostLive, engine.scenes().FindAll<Common::RocketBehaviour>(false).size()); }));
    PrintStatesAndScores();
    // At least one rocket must have appeared, or the upper bound below would also pass on a run
    // that never fires.
    EXPECT_GT(mostLive, 0u);
    EXPECT_LE(mostLive, 4u) << "what is spawned is removed again and never piles up";
    ExpectEveryStateAWinnerAndACleanEnd();
    // One scoring player is enough; only two scores of 0 or less fail.
    EXPECT_GT(std::max(Score(0), Score(1)), 0) << "the mice ran";
    ExpectNoneOutlivesTheScene<Common::RocketBehaviour>();
}

TEST_F(RedLightGreenLightSceneTest, OnePlayerWalkingAcrossStillReachesTheEnd) {
    RedLightGreenLightSceneSettings settings;
    settings.randomSeed = 3;
    ExpectOnePlayerWalkingAcrossReachesTheEnd(&RedLightGreenLightScene::Build, settings);
}

}  // namespace
}  // namespace Fizzmoor::RedLightGreenLight
