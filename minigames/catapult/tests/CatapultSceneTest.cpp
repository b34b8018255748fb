/*
 * Plays the catapult scene to its end under the shared mini-game fixture, once on the bundled
 * two-player recording and once with a single player who walks out of the picture. Both runs fix
 * the random seed, and a small test checks the scene's registration.
 */
#include "minigames/catapult/CatapultScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "gameruntime/core/PartyGameCore.h"
#include "minigames/common/testing/MiniGameSceneTest.h"
#include "minigames/common/CatapultBehaviour.h"
#include "engine/physics2d/Rigidbody2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace Fizzmoor::Catapult {
namespace {

class CatapultSceneTest : public Common::testing::MiniGameSceneTest {
protected:
    CatapultSceneTest() : MiniGameSceneTest("Catapult: ") { Render(640, 360); }
};

TEST_F(CatapultSceneTest, RegistersUnderItsSceneName) {
    RegisterCatapultScene();
    EXPECT_TRUE(engine::SceneManager::IsRegistered("Catapult"));
}

TEST_F(CatapultSceneTest, BundledRecordingPlaysAGameToTheEndWithAWinner) {
    CatapultSceneSettings settings;
    settings.input.posesFile = CatapultScene::RecordingPath();
    settings.randomSeed = 7;
    Common::PartyGameCore& core = Load(&CatapultScene::Build, settings);
    const size_t atStart = LiveCount<engine::Rigidbody2D>();
    size_t most = 0;
    // Keeps the highest body count seen during the run, since a pile of rocks that cleared before
    // the end would not show in a count taken afterwards.
    ASSERT_TRUE(RunToEnded(core, [&] { most = std::max(most, LiveCount<engine::Rigidbody2D>()); }));
    PrintStatesAndScores();
    ExpectEveryStateAWinnerAndACleanEnd();
    EXPECT_GT(std::max(Score(0), Score(1)), 1) << "rocks landed in the baskets";
    EXPECT_GE(engine.log().Count("Lever hit with force"), 10) << "the levers fired the catapults";
    // Relative to the bodies the built scene starts with: 9 at the start would allow a peak of 21.
    EXPECT_LE(most, atStart + 12) << "rocks go again and never pile up";
    ExpectNoneOutlivesTheScene<engine::Rigidbody2D>();
}

// Bad input: one player only, who walks across the picture and out of it; the game still ends.
TEST_F(CatapultSceneTest, OnePlayerWalkingAcrossStillReachesTheEnd) {
    CatapultSceneSettings settings;
    settings.randomSeed = 3;
    ExpectOnePlayerWalkingAcrossReachesTheEnd(&CatapultScene::Build, settings);
}

}  // namespace
}  // namespace Fizzmoor::Catapult
