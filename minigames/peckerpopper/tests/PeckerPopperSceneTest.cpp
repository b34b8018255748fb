/*
 * Plays the pecking game through the shared scene fixture, once with the bundled two-player
 * recording and once with a single player who walks out of the picture. A callback handed to the
 * run samples the number of bubbles, and the scores are checked after the end. The random seeds
 * are fixed, so the bubbles' random draws start from the same state on each run.
 */
#include "minigames/peckerpopper/PeckerPopperScene.h"

#include "engine/core/SceneManager.h"
#include "gameruntime/core/PartyGameCore.h"
#include "minigames/common/BubbleBehaviour.h"
#include "minigames/common/testing/MiniGameSceneTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace Fizzmoor::PeckerPopper {
namespace {

class PeckerPopperSceneTest : public Common::testing::MiniGameSceneTest {
protected:
    PeckerPopperSceneTest() : MiniGameSceneTest("PeckerPopper: ") { Render(640, 360); }

    // Counts the bubbles of both players together.
    size_t Bubbles() { return engine.scenes().FindAll<Common::BubbleBehaviour>(false).size(); }
};

TEST_F(PeckerPopperSceneTest, RegistersUnderItsSceneName) {
    RegisterPeckerPopperScene();
    EXPECT_TRUE(engine::SceneManager::IsRegistered("PeckerPopper"));
}

TEST_F(PeckerPopperSceneTest, BundledRecordingPlaysAGameToTheEndWithAWinner) {
    PeckerPopperSceneSettings settings;
    settings.input.posesFile = PeckerPopperScene::RecordingPath();
    settings.randomSeed = 7;
    Common::PartyGameCore& core = Load(&PeckerPopperScene::Build, settings);
    size_t most = 0;
    // Keeps the highest count seen during the run, since the count after the end would say nothing
    // about the limit.
    ASSERT_TRUE(RunToEnded(core, [&] { most = std::max(most, Bubbles()); }));
    PrintStatesAndScores();
    ExpectEveryStateAWinnerAndACleanEnd();
    // Only the better player has to pass this. As scores are multiples of ten, it means at least
    // 60, so more than one popped bubble: one bursts at scale 6 and is worth at most 50.
    EXPECT_GT(std::max(Score(0), Score(1)), 50) << "bubbles were popped";
    EXPECT_EQ(Score(0) % 10, 0) << "ten points a size step";
    EXPECT_EQ(Score(1) % 10, 0) << "ten points a size step";
    // The limit holds per player, so with 4 each the total may reach 8.
    EXPECT_LE(most, 2u * PeckerPopperScene::kMostBubbles) << "never more bubbles than the blowers allow";
    ExpectNoneOutlivesTheScene<Common::BubbleBehaviour>();
}

// Bad input: one player only, who walks across the picture and out of it; the game still ends.
TEST_F(PeckerPopperSceneTest, OnePlayerWalkingAcrossStillReachesTheEnd) {
    PeckerPopperSceneSettings settings;
    settings.randomSeed = 3;
    ExpectOnePlayerWalkingAcrossReachesTheEnd(&PeckerPopperScene::Build, settings);
}

}  // namespace
}  // namespace Fizzmoor::PeckerPopper
