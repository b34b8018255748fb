#include "minigames/airhockey/AirHockeyScene.h"

#include "engine/core/SceneManager.h"
#include "gameruntime/core/PartyGameCore.h"
#include "minigames/airhockey/HockeyPlayerBehaviour.h"
#include "minigames/common/testing/MiniGameSceneTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace Fizzmoor::AirHockey {
namespace {

using Fizzmoor::Common::PartyGameCore;

class AirHockeySceneTest : public Common::testing::MiniGameSceneTest {
protected:
    AirHockeySceneTest() : MiniGameSceneTest("AirHockey: ") { Render(640, 360); }

    PartyGameCore& Load(const AirHockeySceneSettings& settings) {
        return MiniGameSceneTest::Load([settings](engine::Scene& scene) { AirHockeyScene::Build(scene, settings); });
    }
};

TEST_F(AirHockeySceneTest, RegistersUnderItsSceneName) {
    AirHockeyScene::Register();
    EXPECT_TRUE(engine::SceneManager::IsRegistered("AirHockey"));
}

TEST_F(AirHockeySceneTest, BundledRecordingPlaysAGameToTheEndWithAWinner) {
    AirHockeySceneSettings settings;
    settings.input.posesFile = AirHockeyScene::RecordingPath();
    settings.randomSeed = 5;
    PartyGameCore& core = Load(settings);
    ASSERT_TRUE(RunToEnded(core));
    PrintStatesAndScores();
    for (const char* state : {"Initializing", "Setup", "Playing", "Ending", "Ended"}) {
        EXPECT_TRUE(engine.log().Contains(std::string("State updated to ") + state)) << state;
    }
    EXPECT_NE(Score(0), Score(1)) << "the game has a winner";
    EXPECT_GT(std::max(Score(0), Score(1)), 0) << "goals were scored";
    EXPECT_TRUE(engine.log().Contains("AirHockey: game over"));
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, ""), 0) << "a clean run logs no error";
    engine.LoadScene([](engine::Scene&) {});
    EXPECT_EQ(engine.scenes().FindAll<HockeyPlayerBehaviour>(false).size(), 0u) << "nothing outlives its scene";
}

// Bad input: one player only, who walks across the picture and out of it; the game still ends.
TEST_F(AirHockeySceneTest, OnePlayerWalkingAcrossStillReachesTheEnd) {
    AirHockeySceneSettings settings;
    settings.input.posesFile =
        (std::filesystem::path(AirHockeyScene::RecordingPath()).parent_path() / "one-player-walking-across.json").string();
    settings.randomSeed = 3;
    settings.withSetupScreen = false;
    PartyGameCore& core = Load(settings);
    ASSERT_TRUE(RunToEnded(core));
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, ""), 0);
}

}  // namespace
}  // namespace Fizzmoor::AirHockey
