#include "minigames/clawsquat/ClawSquatScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "gameruntime/core/PartyGameCore.h"
#include "minigames/clawsquat/ClawBehaviour.h"
#include "minigames/common/testing/MiniGameSceneTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace Fizzmoor::ClawSquat {
namespace {

class ClawSquatSceneTest : public Common::testing::MiniGameSceneTest {
protected:
    ClawSquatSceneTest() : MiniGameSceneTest("ClawSquat: ") { Render(640, 360); }

    size_t Live() { return engine.scenes().FindAll<engine::Rigidbody2D>(false).size(); }
};

TEST_F(ClawSquatSceneTest, RegistersUnderItsSceneName) {
    RegisterClawSquatScene();
    EXPECT_TRUE(engine::SceneManager::IsRegistered("ClawSquat"));
}

TEST_F(ClawSquatSceneTest, BundledRecordingPlaysAGameToTheEndWithAWinner) {
    ClawSquatSceneSettings settings;
    settings.input.posesFile = ClawSquatScene::RecordingPath();
    settings.randomSeed = 7;
    Common::PartyGameCore& core = Load([settings](engine::Scene& scene) { ClawSquatScene::Build(scene, settings); });
    const size_t atStart = Live();
    size_t most = 0;
    int drops = 0;
    std::array<ClawBehaviour::State, 2> last{};
    ASSERT_TRUE(RunToEnded(core, [&] {
        most = std::max(most, Live());
        for (size_t i = 0; i < 2; ++i) {
            const auto* claw = engine::GameObject::Find(i == 0 ? "Arena/Claw1" : "Arena/Claw2");
            if (!claw) continue;
            const ClawBehaviour::State now = claw->GetComponent<ClawBehaviour>()->ClawState();
            if (now == ClawBehaviour::State::Fired && last[i] != now) ++drops;
            last[i] = now;
        }
    }));
    PrintStatesAndScores();
    for (const char* state : {"Initializing", "Setup", "Playing", "Ending", "Ended"}) {
        EXPECT_TRUE(engine.log().Contains(std::string("State updated to ") + state)) << state;
    }
    EXPECT_GE(drops, 5) << "the squats dropped the claws";
    EXPECT_NE(Score(0), Score(1)) << "the game has a winner";
    EXPECT_GE(std::max(Score(0), Score(1)), 2) << "balls of the asked colour reached the net";
    EXPECT_TRUE(engine.log().Contains("ClawSquat: game over"));
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, ""), 0) << "a clean run logs no error";
    EXPECT_LE(most, atStart + 4) << "the piles are topped up, never overfilled";
    engine.LoadScene([](engine::Scene&) {});
    EXPECT_TRUE(engine.scenes().FindAll<engine::Rigidbody2D>(false).empty()) << "nothing spawned outlives its scene";
}

// Bad input: one player only, who walks across the picture and out of it; the game still ends.
TEST_F(ClawSquatSceneTest, OnePlayerWalkingAcrossStillReachesTheEnd) {
    ClawSquatSceneSettings settings;
    settings.input.posesFile =
        (std::filesystem::path(ClawSquatScene::RecordingPath()).parent_path() / "one-player-walking-across.json").string();
    settings.randomSeed = 3;
    settings.withSetupScreen = false;
    Common::PartyGameCore& core = Load([settings](engine::Scene& scene) { ClawSquatScene::Build(scene, settings); });
    ASSERT_TRUE(RunToEnded(core));
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, ""), 0);
}

}  // namespace
}  // namespace Fizzmoor::ClawSquat
