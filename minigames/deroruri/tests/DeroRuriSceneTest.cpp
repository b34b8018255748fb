#include "minigames/deroruri/DeroRuriScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "gameruntime/core/PartyGameCore.h"
#include "minigames/deroruri/FishBehaviour.h"

#include "minigames/common/testing/MiniGameSceneTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

namespace Fizzmoor::DeroRuri {
namespace {

using Fizzmoor::Common::GameState;
using Fizzmoor::Common::PartyGameCore;


class DeroRuriSceneTest : public Common::testing::MiniGameSceneTest {
protected:
    DeroRuriSceneTest() : MiniGameSceneTest("DeroRuri: ") { Render(640, 360); }
};

TEST_F(DeroRuriSceneTest, RegistersUnderItsSceneName) {
    RegisterDeroRuriScene();
    EXPECT_TRUE(engine::SceneManager::IsRegistered("DeroRuri"));
}

TEST_F(DeroRuriSceneTest, BundledRecordingPlaysAGameToTheEndWithAWinner) {
    DeroRuriSceneSettings settings;
    settings.input.posesFile = DeroRuriScene::RecordingPath();
    settings.randomSeed = 7;
    engine.LoadScene([settings](engine::Scene& scene) { DeroRuriScene::Build(scene, settings); });
    PartyGameCore* core = engine.scenes().FindFirst<PartyGameCore>(false);
    ASSERT_NE(core, nullptr);
    size_t mostLive = 0;
    ASSERT_TRUE(RunToEnded(*core, [&] { mostLive = std::max(mostLive, engine.scenes().FindAll<FishBehaviour>(false).size()); }));
    PrintStatesAndScores();
    for (const char* state : {"Initializing", "Setup", "Playing", "Ending", "Ended"}) {
        EXPECT_TRUE(engine.log().Contains(std::string("State updated to ") + state)) << state;
    }
    EXPECT_NE(Score(0), Score(1)) << "the game has a winner";
    EXPECT_TRUE(engine.log().Contains("DeroRuri: game over"));
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, ""), 0) << "a clean run logs no error";
    EXPECT_GT(std::max(Score(0), Score(1)), 0) << "fish were slapped";
    EXPECT_LE(mostLive, 12u) << "what is spawned is removed again and never piles up";
    engine.LoadScene([](engine::Scene&) {});
    EXPECT_EQ(engine.scenes().FindAll<FishBehaviour>(false).size(), 0u) << "nothing spawned outlives its scene";
}

// Bad input: one player only, who walks across the picture and out of it; the game still ends.
TEST_F(DeroRuriSceneTest, OnePlayerWalkingAcrossStillReachesTheEnd) {
    DeroRuriSceneSettings settings;
    settings.input.posesFile =
        (std::filesystem::path(DeroRuriScene::RecordingPath()).parent_path() / "one-player-walking-across.json").string();
    settings.randomSeed = 3;
    settings.withSetupScreen = false;
    engine.LoadScene([settings](engine::Scene& scene) { DeroRuriScene::Build(scene, settings); });
    PartyGameCore* core = engine.scenes().FindFirst<PartyGameCore>(false);
    ASSERT_NE(core, nullptr);
    ASSERT_TRUE(RunToEnded(*core, [] {}));
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, ""), 0);
}

}  // namespace
}  // namespace Fizzmoor::DeroRuri
