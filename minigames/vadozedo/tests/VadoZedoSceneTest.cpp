#include "minigames/vadozedo/VadoZedoScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "gameruntime/core/PartyGameCore.h"
#include "minigames/vadozedo/NestAttacker.h"
#include "minigames/vadozedo/NestBehaviour.h"

#include "minigames/common/testing/MiniGameSceneTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

namespace Fizzmoor::VadoZedo {
namespace {

using Fizzmoor::Common::GameState;
using Fizzmoor::Common::PartyGameCore;


class VadoZedoSceneTest : public Common::testing::MiniGameSceneTest {
protected:
    VadoZedoSceneTest() : MiniGameSceneTest("VadoZedo: ") { Render(640, 360); }
};

TEST_F(VadoZedoSceneTest, RegistersUnderItsSceneName) {
    RegisterVadoZedoScene();
    EXPECT_TRUE(engine::SceneManager::IsRegistered("VadoZedo"));
}

TEST_F(VadoZedoSceneTest, BundledRecordingPlaysAGameToTheEndWithAWinner) {
    VadoZedoSceneSettings settings;
    settings.input.posesFile = VadoZedoScene::RecordingPath();
    settings.randomSeed = 7;
    engine.LoadScene([settings](engine::Scene& scene) { VadoZedoScene::Build(scene, settings); });
    PartyGameCore* core = engine.scenes().FindFirst<PartyGameCore>(false);
    ASSERT_NE(core, nullptr);
    size_t mostLive = 0;
    ASSERT_TRUE(RunToEnded(*core, [&] { mostLive = std::max(mostLive, engine.scenes().FindAll<NestAttacker>(false).size()); }));
    PrintStatesAndScores();
    for (const char* state : {"Initializing", "Setup", "Playing", "Ending", "Ended"}) {
        EXPECT_TRUE(engine.log().Contains(std::string("State updated to ") + state)) << state;
    }
    EXPECT_NE(Score(0), Score(1)) << "the game has a winner";
    EXPECT_TRUE(engine.log().Contains("VadoZedo: game over"));
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, ""), 0) << "a clean run logs no error";
    EXPECT_LT(std::min(Score(0), Score(1)), 5) << "junk reached a nest";
    EXPECT_TRUE(engine.scenes().FindAll<NestBehaviour>(false).empty()) << "the nests go at the end";
    EXPECT_LE(mostLive, 12u) << "what is spawned is removed again and never piles up";
    engine.LoadScene([](engine::Scene&) {});
    EXPECT_EQ(engine.scenes().FindAll<NestAttacker>(false).size(), 0u) << "nothing spawned outlives its scene";
}

// Bad input: one player only, who walks across the picture and out of it; the game still ends.
TEST_F(VadoZedoSceneTest, OnePlayerWalkingAcrossStillReachesTheEnd) {
    VadoZedoSceneSettings settings;
    settings.input.posesFile =
        (std::filesystem::path(VadoZedoScene::RecordingPath()).parent_path() / "one-player-walking-across.json").string();
    settings.randomSeed = 3;
    settings.withSetupScreen = false;
    engine.LoadScene([settings](engine::Scene& scene) { VadoZedoScene::Build(scene, settings); });
    PartyGameCore* core = engine.scenes().FindFirst<PartyGameCore>(false);
    ASSERT_NE(core, nullptr);
    ASSERT_TRUE(RunToEnded(*core, [] {}));
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, ""), 0);
}

}  // namespace
}  // namespace Fizzmoor::VadoZedo
