#include "minigames/volleyball/VolleyballScene.h"

#include "engine/core/SceneManager.h"
#include "gameruntime/core/PartyGameCore.h"
#include "minigames/common/VolleyballBehaviour.h"
#include "minigames/common/testing/MiniGameSceneTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace Fizzmoor::Volleyball {
namespace {

using Fizzmoor::Common::PartyGameCore;

class VolleyballSceneTest : public Common::testing::MiniGameSceneTest {
protected:
    VolleyballSceneTest() : MiniGameSceneTest("DevidozVolleyball: ") { Render(640, 360); }

    PartyGameCore& Load(const VolleyballSceneSettings& settings) {
        return MiniGameSceneTest::Load([settings](engine::Scene& scene) { VolleyballScene::Build(scene, settings); });
    }
};

TEST_F(VolleyballSceneTest, RegistersUnderItsSceneName) {
    VolleyballScene::Register();
    EXPECT_TRUE(engine::SceneManager::IsRegistered("DevidozVolleyball"));
}

TEST_F(VolleyballSceneTest, BundledRecordingPlaysAGameToTheEndWithAWinner) {
    VolleyballSceneSettings settings;
    settings.input.posesFile = VolleyballScene::RecordingPath();
    settings.randomSeed = 3;
    PartyGameCore& core = Load(settings);
    ASSERT_TRUE(RunToEnded(core));
    PrintStatesAndScores();
    for (const char* state : {"Initializing", "Setup", "Playing", "Ending", "Ended"}) {
        EXPECT_TRUE(engine.log().Contains(std::string("State updated to ") + state)) << state;
    }
    EXPECT_NE(Score(0), Score(1)) << "the game has a winner";
    EXPECT_GT(std::max(Score(0), Score(1)), 0) << "points were played";
    EXPECT_TRUE(engine.log().Contains("DevidozVolleyball: game over"));
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, ""), 0) << "a clean run logs no error";
    engine.LoadScene([](engine::Scene&) {});
    EXPECT_EQ(engine.scenes().FindAll<Common::VolleyballBehaviour>(false).size(), 0u) << "nothing outlives its scene";
}

// Bad input: one player only, who walks across the picture and out of it; the game still ends.
TEST_F(VolleyballSceneTest, OnePlayerWalkingAcrossStillReachesTheEnd) {
    VolleyballSceneSettings settings;
    settings.input.posesFile =
        (std::filesystem::path(VolleyballScene::RecordingPath()).parent_path() / "one-player-walking-across.json").string();
    settings.randomSeed = 3;
    settings.withSetupScreen = false;
    PartyGameCore& core = Load(settings);
    ASSERT_TRUE(RunToEnded(core));
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, ""), 0);
}

}  // namespace
}  // namespace Fizzmoor::Volleyball
