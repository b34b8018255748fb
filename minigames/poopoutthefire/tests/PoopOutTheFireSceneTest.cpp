#include "minigames/poopoutthefire/PoopOutTheFireScene.h"

#include "engine/core/SceneManager.h"
#include "gameruntime/core/PartyGameCore.h"
#include "minigames/poopoutthefire/GingerbreadManBehaviour.h"
#include "minigames/common/testing/MiniGameSceneTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace Fizzmoor::PoopOutTheFire {
namespace {

using Fizzmoor::Common::PartyGameCore;

class PoopOutTheFireSceneTest : public Common::testing::MiniGameSceneTest {
protected:
    PoopOutTheFireSceneTest() : MiniGameSceneTest("PoopOutTheFire: ") { Render(640, 360); }

    PartyGameCore& Load(const PoopOutTheFireSceneSettings& settings) {
        return MiniGameSceneTest::Load([settings](engine::Scene& scene) { PoopOutTheFireScene::Build(scene, settings); });
    }
};

TEST_F(PoopOutTheFireSceneTest, RegistersUnderItsSceneName) {
    PoopOutTheFireScene::Register();
    EXPECT_TRUE(engine::SceneManager::IsRegistered("PoopOutTheFire"));
}

TEST_F(PoopOutTheFireSceneTest, BundledRecordingPlaysAGameToTheEndWithAWinner) {
    PoopOutTheFireSceneSettings settings;
    settings.input.posesFile = PoopOutTheFireScene::RecordingPath();
    settings.randomSeed = 5;
    PartyGameCore& core = Load(settings);
    size_t mostLive = 0;
    ASSERT_TRUE(RunToEnded(core, [&] { mostLive = std::max(mostLive, engine.scenes().FindAll<GingerbreadManBehaviour>(false).size()); }));
    PrintStatesAndScores();
    EXPECT_GT(mostLive, 0u);
    EXPECT_LE(mostLive, 10u) << "what is spawned is removed again and never piles up";
    for (const char* state : {"Initializing", "Setup", "Playing", "Ending", "Ended"}) {
        EXPECT_TRUE(engine.log().Contains(std::string("State updated to ") + state)) << state;
    }
    EXPECT_NE(Score(0), Score(1)) << "the game has a winner";
    EXPECT_GT(std::max(Score(0), Score(1)), 0) << "runners were saved";
    EXPECT_TRUE(engine.log().Contains("PoopOutTheFire: game over"));
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, ""), 0) << "a clean run logs no error";
    engine.LoadScene([](engine::Scene&) {});
    EXPECT_EQ(engine.scenes().FindAll<GingerbreadManBehaviour>(false).size(), 0u) << "nothing outlives its scene";
}

// Bad input: one player only, who walks across the picture and out of it; the game still ends.
TEST_F(PoopOutTheFireSceneTest, OnePlayerWalkingAcrossStillReachesTheEnd) {
    PoopOutTheFireSceneSettings settings;
    settings.input.posesFile =
        (std::filesystem::path(PoopOutTheFireScene::RecordingPath()).parent_path() / "one-player-walking-across.json").string();
    settings.randomSeed = 3;
    settings.withSetupScreen = false;
    PartyGameCore& core = Load(settings);
    ASSERT_TRUE(RunToEnded(core));
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, ""), 0);
}

}  // namespace
}  // namespace Fizzmoor::PoopOutTheFire
