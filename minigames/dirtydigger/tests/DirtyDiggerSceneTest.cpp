#include "minigames/dirtydigger/DirtyDiggerScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/physics3d/Rigidbody.h"
#include "gameruntime/core/PartyGameCore.h"
#include "minigames/common/testing/MiniGameSceneTest.h"
#include "minigames/dirtydigger/CaveMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace Fizzmoor::DirtyDigger {
namespace {

class DirtyDiggerSceneTest : public Common::testing::MiniGameSceneTest {
protected:
    DirtyDiggerSceneTest() : MiniGameSceneTest("DirtyDigger: ") { Render(640, 360); }

    size_t Live() {
        return engine.scenes().FindAll<engine::Rigidbody2D>(false).size() + engine.scenes().FindAll<engine::Rigidbody>(false).size();
    }
    static constexpr int kGameFrames = 60 * 85;  // the setup, 60 s of play and the end
};

TEST_F(DirtyDiggerSceneTest, RegistersUnderItsSceneName) {
    RegisterDirtyDiggerScene();
    EXPECT_TRUE(engine::SceneManager::IsRegistered("DirtyDigger"));
}

TEST_F(DirtyDiggerSceneTest, BundledRecordingPlaysAGameToTheEndWithAWinner) {
    DirtyDiggerSceneSettings settings;
    settings.input.posesFile = DirtyDiggerScene::RecordingPath();
    settings.randomSeed = 7;
    Common::PartyGameCore& core = Load([settings](engine::Scene& scene) { DirtyDiggerScene::Build(scene, settings); });
    const size_t atStart = Live();
    std::array<int, 2> rows{};
    ASSERT_TRUE(RunToEnded(
        core,
        [&] {
            EXPECT_EQ(Live(), atStart) << "the digger, the fists and nothing else move";
            for (size_t i = 0; i < 2; ++i) {
                if (auto* cave = engine::GameObject::Find(i == 0 ? "Arena/Cave1" : "Arena/Cave2")) {
                    rows[i] = cave->GetComponent<CaveMap>()->blocksBroken / 2;
                }
            }
        },
        kGameFrames));
    PrintStatesAndScores();
    for (const char* state : {"Initializing", "Setup", "Playing", "CountingDown", "Ending", "Ended"}) {
        EXPECT_TRUE(engine.log().Contains(std::string("State updated to ") + state)) << state;
    }
    EXPECT_GE(engine.log().Count("DirtyDigger: player 1 jumps"), 20) << "the jumps reached the diggers";
    EXPECT_GE(engine.log().Count("DirtyDigger: player 2 jumps"), 10);
    EXPECT_GE(rows[0], 5) << "player one dug down";
    EXPECT_GE(rows[1], 3) << "player two dug down";
    EXPECT_NE(Score(0), Score(1)) << "the game has a winner";
    EXPECT_TRUE(engine.log().Contains("DirtyDigger: game over"));
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, ""), 0) << "a clean run logs no error";
    engine.LoadScene([](engine::Scene&) {});
    EXPECT_EQ(Live(), 0u) << "nothing outlives its scene";
}

// Bad input: one player only, who walks across the picture and out of it; the game still ends.
TEST_F(DirtyDiggerSceneTest, OnePlayerWalkingAcrossStillReachesTheEnd) {
    DirtyDiggerSceneSettings settings;
    settings.input.posesFile =
        (std::filesystem::path(DirtyDiggerScene::RecordingPath()).parent_path() / "one-player-walking-across.json").string();
    settings.randomSeed = 3;
    settings.withSetupScreen = false;
    settings.gameDuration = 15;
    Common::PartyGameCore& core = Load([settings](engine::Scene& scene) { DirtyDiggerScene::Build(scene, settings); });
    ASSERT_TRUE(RunToEnded(core, {}, kGameFrames));
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, ""), 0);
}

}  // namespace
}  // namespace Fizzmoor::DirtyDigger
