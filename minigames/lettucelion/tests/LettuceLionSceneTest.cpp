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
#include <filesystem>
#include <string>

namespace Fizzmoor::LettuceLion {
namespace {

class LettuceLionSceneTest : public Common::testing::MiniGameSceneTest {
protected:
    LettuceLionSceneTest() : MiniGameSceneTest("LettuceLion: ") { Render(640, 360); }

    size_t Live() { return engine.scenes().FindAll<engine::Rigidbody2D>(false).size(); }
};

TEST_F(LettuceLionSceneTest, RegistersUnderItsSceneName) {
    RegisterLettuceLionScene();
    EXPECT_TRUE(engine::SceneManager::IsRegistered("LettuceLion"));
}

TEST_F(LettuceLionSceneTest, BundledRecordingPlaysAGameToTheEndWithAWinner) {
    LettuceLionSceneSettings settings;
    settings.input.posesFile = LettuceLionScene::RecordingPath();
    settings.randomSeed = 7;
    Common::PartyGameCore& core = Load([settings](engine::Scene& scene) { LettuceLionScene::Build(scene, settings); });
    const size_t atStart = Live();
    size_t most = 0;
    int eating = 0;
    ASSERT_TRUE(RunToEnded(core, [&] {
        most = std::max(most, Live());
        for (LionHead* lion : engine.scenes().FindAll<LionHead>(false)) {
            if (lion->state == LionHead::State::Eating) ++eating;
        }
    }));
    PrintStatesAndScores();
    for (const char* state : {"Initializing", "Setup", "Playing", "Ending", "Ended"}) {
        EXPECT_TRUE(engine.log().Contains(std::string("State updated to ") + state)) << state;
    }
    EXPECT_NE(Score(0), Score(1)) << "the game has a winner";
    EXPECT_GT(std::max(Score(0), Score(1)), 2) << "lettuces were caught and eaten";
    EXPECT_TRUE(engine.log().Contains("LettuceLion: game over"));
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, ""), 0) << "a clean run logs no error";
    EXPECT_GT(eating, 0);
    EXPECT_LE(most, atStart + 12) << "lettuces that miss are removed and never pile up";
    engine.LoadScene([](engine::Scene&) {});
    EXPECT_TRUE(engine.scenes().FindAll<LettuceEdibleBehaviour>(false).empty()) << "nothing spawned outlives its scene";
}

// Bad input: one player only, who walks across the picture and out of it; the game still ends.
TEST_F(LettuceLionSceneTest, OnePlayerWalkingAcrossStillReachesTheEnd) {
    LettuceLionSceneSettings settings;
    settings.input.posesFile =
        (std::filesystem::path(LettuceLionScene::RecordingPath()).parent_path() / "one-player-walking-across.json").string();
    settings.randomSeed = 3;
    settings.withSetupScreen = false;
    Common::PartyGameCore& core = Load([settings](engine::Scene& scene) { LettuceLionScene::Build(scene, settings); });
    ASSERT_TRUE(RunToEnded(core));
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, ""), 0);
}

}  // namespace
}  // namespace Fizzmoor::LettuceLion
