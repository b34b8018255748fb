#include "minigames/ruvuvez/EggDropScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "gameruntime/core/PartyGameCore.h"
#include "minigames/ruvuvez/EggDropBasketBehaviour.h"
#include "minigames/ruvuvez/EggDropGameRule.h"

#include "minigames/common/testing/MiniGameSceneTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

namespace Fizzmoor::EggDrop {
namespace {

using Fizzmoor::Common::GameState;
using Fizzmoor::Common::PartyGameCore;


class EggDropSceneTest : public Common::testing::MiniGameSceneTest {
protected:
    EggDropSceneTest() : MiniGameSceneTest("EggDrop: ") { Render(640, 360); }
};

TEST_F(EggDropSceneTest, RegistersUnderItsSceneName) {
    RegisterEggDropScene();
    EXPECT_TRUE(engine::SceneManager::IsRegistered("EggDrop"));
}

TEST_F(EggDropSceneTest, BundledRecordingPlaysAGameToTheEndWithAWinner) {
    EggDropSceneSettings settings;
    settings.input.posesFile = EggDropScene::RecordingPath();
    settings.randomSeed = 7;
    engine.LoadScene([settings](engine::Scene& scene) { EggDropScene::Build(scene, settings); });
    PartyGameCore* core = engine.scenes().FindFirst<PartyGameCore>(false);
    ASSERT_NE(core, nullptr);
    size_t mostLive = 0;
    ASSERT_TRUE(RunToEnded(*core, [&] { mostLive = std::max(mostLive, engine::GameObject::FindGameObjectsWithTag("Egg").size() + engine.scenes().FindAll<EggDropBasketBehaviour>(false).size()); }));
    PrintStatesAndScores();
    for (const char* state : {"Initializing", "Setup", "Playing", "Ending", "Ended"}) {
        EXPECT_TRUE(engine.log().Contains(std::string("State updated to ") + state)) << state;
    }
    EXPECT_NE(Score(0), Score(1)) << "the game has a winner";
    EXPECT_TRUE(engine.log().Contains("EggDrop: game over"));
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, ""), 0) << "a clean run logs no error";
    EXPECT_TRUE(engine.log().Contains("EggDrop: score ")) << "baskets and eggs changed the money";
    EXPECT_LE(mostLive, 60u) << "what is spawned is removed again and never piles up";
    engine.LoadScene([](engine::Scene&) {});
    EXPECT_EQ(engine::GameObject::FindGameObjectsWithTag("Egg").size() + engine.scenes().FindAll<EggDropBasketBehaviour>(false).size(), 0u) << "nothing spawned outlives its scene";
}

// Bad input: one player only, who walks across the picture and out of it; the game still ends.
TEST_F(EggDropSceneTest, OnePlayerWalkingAcrossStillReachesTheEnd) {
    EggDropSceneSettings settings;
    settings.input.posesFile =
        (std::filesystem::path(EggDropScene::RecordingPath()).parent_path() / "one-player-walking-across.json").string();
    settings.randomSeed = 3;
    settings.withSetupScreen = false;
    engine.LoadScene([settings](engine::Scene& scene) { EggDropScene::Build(scene, settings); });
    PartyGameCore* core = engine.scenes().FindFirst<PartyGameCore>(false);
    ASSERT_NE(core, nullptr);
    ASSERT_TRUE(RunToEnded(*core, [] {}));
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, ""), 0);
}

}  // namespace
}  // namespace Fizzmoor::EggDrop
