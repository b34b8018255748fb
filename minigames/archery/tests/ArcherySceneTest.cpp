/*
 * Runs the built scene through games with the shared mini-game fixture: one from the bundled
 * recording of two players, one with a lone walker. Live rigid bodies serve as the measure of
 * arrows in flight, compared with a count taken before play.
 */
#include "minigames/archery/ArcheryScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "gameruntime/core/PartyGameCore.h"
#include "minigames/common/testing/MiniGameSceneTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace Fizzmoor::Archery {
namespace {

class ArcherySceneTest : public Common::testing::MiniGameSceneTest {
protected:
    ArcherySceneTest() : MiniGameSceneTest("Archery: ") { Render(640, 360); }
};

TEST_F(ArcherySceneTest, RegistersUnderItsSceneName) {
    RegisterArcheryScene();
    EXPECT_TRUE(engine::SceneManager::IsRegistered("Archery"));
}

TEST_F(ArcherySceneTest, BundledRecordingPlaysAGameToTheEndWithAWinner) {
    ArcherySceneSettings settings;
    settings.input.posesFile = ArcheryScene::RecordingPath();
    // A fixed seed keeps the scene's seeded choices the same on each run, so the score and count
    // bounds below stay meaningful.
    settings.randomSeed = 7;
    Common::PartyGameCore& core = Load(&ArcheryScene::Build, settings);
    const size_t atStart = LiveCount<engine::Rigidbody2D>();
    size_t most = 0;
    // Samples during play and keeps the peak, since a count at the end would miss arrows that had
    // already gone.
    ASSERT_TRUE(RunToEnded(core, [&] { most = std::max(most, LiveCount<engine::Rigidbody2D>()); }));
    PrintStatesAndScores();
    ExpectEveryStateAWinnerAndACleanEnd();
    EXPECT_GE(std::min(Score(0), Score(1)), 2) << "both players popped balloons";
    EXPECT_GT(most, atStart + 3) << "arrows flew";
    EXPECT_LE(most, atStart + 40) << "arrows go again and never pile up";
    ExpectNoneOutlivesTheScene<engine::Rigidbody2D>();
}

// Bad input: one player only, who walks across the picture and out of it; the game still ends.
TEST_F(ArcherySceneTest, OnePlayerWalkingAcrossStillReachesTheEnd) {
    ArcherySceneSettings settings;
    settings.randomSeed = 3;
    ExpectOnePlayerWalkingAcrossReachesTheEnd(&ArcheryScene::Build, settings);
}

}  // namespace
}  // namespace Fizzmoor::Archery
