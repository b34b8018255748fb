/*
 * Plays the whole built scene through the shared mini-game fixture, once with the bundled
 * recording and once with a single walking player, and checks that both games reach their end. The
 * first run also samples the live scene while it plays, to show that lettuces are eaten and that
 * bodies do not accumulate.
 */
#include "minigames/lettucelion/LettuceLionScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "gameruntime/core/PartyGameCore.h"
#include "minigames/common/testing/MiniGameSceneTest.h"
#include "minigames/lettucelion/LettuceEdibleBehaviour.h"
#include "minigames/lettucelion/LionHead.h"
#include "engine/physics2d/Rigidbody2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace Fizzmoor::LettuceLion {
namespace {

class LettuceLionSceneTest : public Common::testing::MiniGameSceneTest {
protected:
    LettuceLionSceneTest() : MiniGameSceneTest("LettuceLion: ") { Render(640, 360); }
};

TEST_F(LettuceLionSceneTest, RegistersUnderItsSceneName) {
    RegisterLettuceLionScene();
    EXPECT_TRUE(engine::SceneManager::IsRegistered("LettuceLion"));
}

TEST_F(LettuceLionSceneTest, BundledRecordingPlaysAGameToTheEndWithAWinner) {
    LettuceLionSceneSettings settings;
    settings.input.posesFile = LettuceLionScene::RecordingPath();
    // A set seed keeps the random part of the run repeatable, so the score and body limits below
    // can be fixed numbers.
    settings.randomSeed = 7;
    Common::PartyGameCore& core = Load(&LettuceLionScene::Build, settings);
    // The scene's own bodies are the baseline; what is counted above it during play was added
    // later.
    const size_t atStart = LiveCount<engine::Rigidbody2D>();
    size_t most = 0;
    int eating = 0;
    ASSERT_TRUE(RunToEnded(core, [&] {
        most = std::max(most, LiveCount<engine::Rigidbody2D>());
        for (LionHead* lion : engine.scenes().FindAll<LionHead>(false)) {
            if (lion->state == LionHead::State::Eating) ++eating;
        }
    }));
    PrintStatesAndScores();
    ExpectEveryStateAWinnerAndACleanEnd();
    // One lettuce caught and eaten gives 1 + 2 = 3 points, the lowest score that passes.
    EXPECT_GT(std::max(Score(0), Score(1)), 2) << "lettuces were caught and eaten";
    EXPECT_GT(eating, 0);
    EXPECT_LE(most, atStart + 12) << "lettuces that miss are removed and never pile up";
    ExpectNoneOutlivesTheScene<LettuceEdibleBehaviour>();
}

// Bad input: one player only, who walks across the picture and out of it; the game still ends.
TEST_F(LettuceLionSceneTest, OnePlayerWalkingAcrossStillReachesTheEnd) {
    LettuceLionSceneSettings settings;
    settings.randomSeed = 3;
    ExpectOnePlayerWalkingAcrossReachesTheEnd(&LettuceLionScene::Build, settings);
}

}  // namespace
}  // namespace Fizzmoor::LettuceLion
