/*
 * Runs whole games of the cube-slicing scene through the shared scene fixture. With the bundled
 * recording it samples bodies and sliced halves in every frame, then checks the scores, that the
 * halves were made, and that objects did not pile up. The second game checks that a lone player
 * who walks out of the picture doesn't keep it from ending.
 */
#include "minigames/killthecube/KillTheCubeScene.h"

#include "engine/core/SceneManager.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "gameruntime/core/PartyGameCore.h"
#include "minigames/common/testing/MiniGameSceneTest.h"
#include "minigames/slicing/Sliceable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace Fizzmoor::KillTheCube {
namespace {

class KillTheCubeSceneTest : public Common::testing::MiniGameSceneTest {
protected:
    KillTheCubeSceneTest() : MiniGameSceneTest("KillTheCube: ") { Render(640, 360); }

    size_t Live() { return engine.scenes().FindAll<engine::Rigidbody2D>(false).size(); }
};

TEST_F(KillTheCubeSceneTest, RegistersUnderItsSceneName) {
    RegisterKillTheCubeScene();
    EXPECT_TRUE(engine::SceneManager::IsRegistered("KillTheCube"));
}

TEST_F(KillTheCubeSceneTest, BundledRecordingPlaysAGameToTheEndWithAWinner) {
    KillTheCubeSceneSettings settings;
    settings.input.posesFile = KillTheCubeScene::RecordingPath();
    settings.randomSeed = 7;
    Common::PartyGameCore& core = Load(&KillTheCubeScene::Build, settings);
    // The baseline: bodies present before the first toss.
    const size_t atStart = Live();
    size_t most = 0;
    int pieces = 0;
    ASSERT_TRUE(RunToEnded(core, [&] {
        most = std::max(most, Live());
        for (const Slicing::Sliceable* cut : engine.scenes().FindAll<Slicing::Sliceable>(false)) {
            const std::string& name = cut->gameObject().name();
            // Counts sightings, not halves: one that lasts 100 frames adds 100. That is why it is
            // compared with 0 alone.
            if (name.find("_positive") != std::string::npos || name.find("_negative") != std::string::npos) ++pieces;
        }
    }));
    PrintStatesAndScores();
    ExpectEveryStateAWinnerAndACleanEnd();
    // The better of the two scores is enough, so a weak player in the recording doesn't fail the
    // test.
    EXPECT_GE(std::max(Score(0), Score(1)), 5) << "cubes were sliced";
    EXPECT_GT(pieces, 0) << "the slicer made the pieces";
    EXPECT_LE(most, atStart + 40) << "cubes and pieces go again";
    ExpectNoneOutlivesTheScene<Slicing::Sliceable>();
}

// Bad input: one player only, who walks across the picture and out of it; the game still ends.
TEST_F(KillTheCubeSceneTest, OnePlayerWalkingAcrossStillReachesTheEnd) {
    KillTheCubeSceneSettings settings;
    settings.randomSeed = 3;
    ExpectOnePlayerWalkingAcrossReachesTheEnd(&KillTheCubeScene::Build, settings);
}

}  // namespace
}  // namespace Fizzmoor::KillTheCube
