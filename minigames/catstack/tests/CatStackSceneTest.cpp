/*
 * Runs the cat stacking scene under the shared mini-game fixture, from the points rule on its own
 * up to whole games. The two played games set a random seed and run to the end. The one with the
 * bundled recording samples the scene while it runs, because cats and bodies seen in mid-game may
 * be gone by the end.
 */
#include "minigames/catstack/CatStackScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "gameruntime/core/PartyGameCore.h"
#include "minigames/catstack/CatBehaviour.h"
#include "minigames/common/testing/MiniGameSceneTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace Fizzmoor::CatStack {
namespace {

class CatStackSceneTest : public Common::testing::MiniGameSceneTest {
protected:
    CatStackSceneTest() : MiniGameSceneTest("CatStack: ") { Render(640, 360); }

    size_t Live() { return engine.scenes().FindAll<engine::Rigidbody2D>(false).size(); }
};

TEST_F(CatStackSceneTest, RegistersUnderItsSceneName) {
    RegisterCatStackScene();
    EXPECT_TRUE(engine::SceneManager::IsRegistered("CatStack"));
}

TEST_F(CatStackSceneTest, HeightsGiveTenPointsAUnit) {
    EXPECT_EQ(CatStackScene::PointsForHeight(0.0f), 0);
    EXPECT_EQ(CatStackScene::PointsForHeight(-1.0f), 0);
    EXPECT_EQ(CatStackScene::PointsForHeight(1.84f), 18);
    // Points are rounded, not cut off: 2.86 units make 28.6, so 29, while 18.4 above goes down to
    // 18.
    EXPECT_EQ(CatStackScene::PointsForHeight(2.86f), 29);
    // Turning a NaN into an integer is undefined in C++, so it has to be caught before the
    // conversion.
    EXPECT_EQ(CatStackScene::PointsForHeight(std::nanf("")), 0);
}

TEST_F(CatStackSceneTest, BundledRecordingPlaysAGameToTheEndWithAWinner) {
    CatStackSceneSettings settings;
    settings.input.posesFile = CatStackScene::RecordingPath();
    settings.randomSeed = 7;
    Common::PartyGameCore& core = Load(&CatStackScene::Build, settings);
    // Taken before play, so the limit below allows for 30 bodies on top of those the scene starts
    // with.
    const size_t atStart = Live();
    size_t most = 0;
    int landed = 0;
    int missed = 0;
    ASSERT_TRUE(RunToEnded(core, [&] {
        most = std::max(most, Live());
        int l = 0;
        int m = 0;
        for (const CatBehaviour* cat : engine.scenes().FindAll<CatBehaviour>(false)) {
            l += cat->landed ? 1 : 0;
            m += cat->walkingAway ? 1 : 0;
        }
        // Keeps the highest count seen in one sample, not a running total, so a cat is not counted
        // again in later samples.
        landed = std::max(landed, l);
        missed = std::max(missed, m);
    }));
    PrintStatesAndScores();
    ExpectEveryStateAWinnerAndACleanEnd();
    EXPECT_GT(std::max(Score(0), Score(1)), 20) << "a stack grew above the first cat";
    EXPECT_GE(landed, 3) << "cats landed on the stacks";
    EXPECT_GE(missed, 1) << "some cats missed and walked off";
    EXPECT_LE(most, atStart + 30) << "cats and saucers that are done go";
    ExpectNoneOutlivesTheScene<engine::Rigidbody2D>();
}

// Bad input: one player only, who walks across the picture and out of it; the game still ends.
TEST_F(CatStackSceneTest, OnePlayerWalkingAcrossStillReachesTheEnd) {
    CatStackSceneSettings settings;
    settings.randomSeed = 3;
    ExpectOnePlayerWalkingAcrossReachesTheEnd(&CatStackScene::Build, settings);
}

}  // namespace
}  // namespace Fizzmoor::CatStack
