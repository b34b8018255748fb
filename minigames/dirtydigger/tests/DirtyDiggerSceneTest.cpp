/*
 * Plays the DirtyDigger scene from start to finish through the shared scene fixture. One game is
 * driven by the bundled recording and watched frame by frame: the number of physics bodies must
 * stay at its starting value, while the caves' broken blocks are sampled for the checks after the
 * end. The other game has one walking player and a shortened duration, and has to do no more than
 * finish.
 */
#include "minigames/dirtydigger/DirtyDiggerScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/physics3d/Rigidbody.h"
#include "gameruntime/core/PartyGameCore.h"
#include "minigames/common/testing/MiniGameSceneTest.h"
#include "minigames/dirtydigger/CaveMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace Fizzmoor::DirtyDigger {
namespace {

class DirtyDiggerSceneTest : public Common::testing::MiniGameSceneTest {
protected:
    DirtyDiggerSceneTest() : MiniGameSceneTest("DirtyDigger: ") { Render(640, 360); }

    // Adds up the bodies of the 2D and the 3D physics, so a stray one in either world changes the
    // total.
    size_t Live() {
        return engine.scenes().FindAll<engine::Rigidbody2D>(false).size() + engine.scenes().FindAll<engine::Rigidbody>(false).size();
    }
    static constexpr int kGameFrames = 60 * 85;  // the setup, 60 s of play and the end
};

TEST_F(DirtyDiggerSceneTest, RegistersUnderItsSceneName) {
    RegisterDirtyDiggerScene();
    EXPECT_TRUE(engine::SceneManager::IsRegistered("DirtyDigger"));
}

TEST_F(DirtyDiggerSceneTest, BundledRecordingPlaysAGameToTheEndWithAWinner) {
    DirtyDiggerSceneSettings settings;
    settings.input.posesFile = DirtyDiggerScene::RecordingPath();
    settings.randomSeed = 7;
    Common::PartyGameCore& core = Load(&DirtyDiggerScene::Build, settings);
    // Read after Load, so the bodies the scene is built with form the baseline.
    const size_t atStart = Live();
    std::array<int, 2> rows{};
    ASSERT_TRUE(RunToEnded(
        core,
        [&] {
            EXPECT_EQ(Live(), atStart) << "the digger, the fists and nothing else move";
            for (size_t i = 0; i < 2; ++i) {
                // A cave that can't be found leaves its last sample standing, so rows keeps its
                // result when the objects go away.
                if (auto* cave = engine::GameObject::Find(i == 0 ? "Arena/Cave1" : "Arena/Cave2")) {
                    // Two broken blocks make a row, rounded down: 11 blocks count as 5 rows.
                    rows[i] = cave->GetComponent<CaveMap>()->blocksBroken / 2;
                }
            }
        },
        kGameFrames));
    PrintStatesAndScores();
    ExpectEveryStateAWinnerAndACleanEnd();
    EXPECT_TRUE(engine.log().Contains("State updated to CountingDown")) << "the countdown's last 5 s";
    EXPECT_GE(engine.log().Count("DirtyDigger: player 1 jumps"), 20) << "the jumps reached the diggers";
    EXPECT_GE(engine.log().Count("DirtyDigger: player 2 jumps"), 10);
    EXPECT_GE(rows[0], 5) << "player one dug down";
    EXPECT_GE(rows[1], 3) << "player two dug down";
    ExpectNoneOutlivesTheScene<engine::Rigidbody>();
    ExpectNoneOutlivesTheScene<engine::Rigidbody2D>();
}

// A shorter countdown: the walk is over long before a whole game.
TEST_F(DirtyDiggerSceneTest, OnePlayerWalkingAcrossStillReachesTheEnd) {
    DirtyDiggerSceneSettings settings;
    settings.randomSeed = 3;
    settings.gameDuration = 15;
    ExpectOnePlayerWalkingAcrossReachesTheEnd(&DirtyDiggerScene::Build, settings);
}

}  // namespace
}  // namespace Fizzmoor::DirtyDigger
