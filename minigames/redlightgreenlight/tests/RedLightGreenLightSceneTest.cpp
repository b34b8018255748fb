#include "minigames/redlightgreenlight/RedLightGreenLightScene.h"

#include "engine/core/SceneManager.h"
#include "gameruntime/core/PartyGameCore.h"
#include "minigames/common/RocketBehaviour.h"
#include "minigames/common/testing/MiniGameSceneTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace Fizzmoor::RedLightGreenLight {
namespace {

using Fizzmoor::Common::PartyGameCore;

class RedLightGreenLightSceneTest : public Common::testing::MiniGameSceneTest {
protected:
    RedLightGreenLightSceneTest() : MiniGameSceneTest("RedLightGreenLight: ") { Render(640, 360); }

    PartyGameCore& Load(const RedLightGreenLightSceneSettings& settings) {
        return MiniGameSceneTest::Load([settings](engine::Scene& scene) { RedLightGreenLightScene::Build(scene, settings); });
    }
};

TEST_F(RedLightGreenLightSceneTest, RegistersUnderItsSceneName) {
    RedLightGreenLightScene::Register();
    EXPECT_TRUE(engine::SceneManager::IsRegistered("RedLightGreenLight"));
}

TEST_F(RedLightGreenLightSceneTest, BundledRecordingPlaysAGameToTheEndWithAWinner) {
    RedLightGreenLightSceneSettings settings;
    settings.input.posesFile = RedLightGreenLightScene::RecordingPath();
    settings.randomSeed = 11;
    PartyGameCore& core = Load(settings);
    size_t mostLive = 0;
    ASSERT_TRUE(RunToEnded(core, [&] { mostLive = std::max(mostLive, engine.scenes().FindAll<Common::RocketBehaviour>(false).size()); }));
    PrintStatesAndScores();
    EXPECT_GT(mostLive, 0u);
    EXPECT_LE(mostLive, 4u) << "what is spawned is removed again and never piles up";
    for (const char* state : {"Initializing", "Setup", "Playing", "Ending", "Ended"}) {
        EXPECT_TRUE(engine.log().Contains(std::string("State updated to ") + state)) << state;
    }
    EXPECT_NE(Score(0), Score(1)) << "the game has a winner";
    EXPECT_GT(std::max(Score(0), Score(1)), 0) << "the mice ran";
    EXPECT_TRUE(engine.log().Contains("RedLightGreenLight: game over"));
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, ""), 0) << "a clean run logs no error";
    engine.LoadScene([](engine::Scene&) {});
    EXPECT_EQ(engine.scenes().FindAll<Common::RocketBehaviour>(false).size(), 0u) << "nothing outlives its scene";
}

// Bad input: one player only, who walks across the picture and out of it; the game still ends.
TEST_F(RedLightGreenLightSceneTest, OnePlayerWalkingAcrossStillReachesTheEnd) {
    RedLightGreenLightSceneSettings settings;
    settings.input.posesFile =
        (std::filesystem::path(RedLightGreenLightScene::RecordingPath()).parent_path() / "one-player-walking-across.json").string();
    settings.randomSeed = 3;
    settings.withSetupScreen = false;
    PartyGameCore& core = Load(settings);
    ASSERT_TRUE(RunToEnded(core));
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, ""), 0);
}

}  // namespace
}  // namespace Fizzmoor::RedLightGreenLight
