/*
 * Loads the complete scene in a test engine and plays its bundled recording to the end of the
 * game. It checks the registration, that no round runs during setup, and that the scores name a
 * winner without errors in the log.
 */
#include "minigames/copywars/CopyWarsScene.h"

#include "engine/core/SceneManager.h"
#include "gameruntime/core/PartyGameCore.h"
#include "minigames/common/testing/MiniGameSceneTest.h"
#include "minigames/copywars/CopyWarsGameDriver.h"

#include <gtest/gtest.h>

namespace Fizzmoor::CopyWars {
namespace {

using Fizzmoor::Common::GameState;
using Fizzmoor::Common::PartyGameCore;

constexpr double kCopyWarsSceneFrame = 1.0 / 30.0;

// The whole scene, headless and rendered off screen, on its bundled recording.
class CopyWarsSceneTest : public Common::testing::MiniGameSceneTest {
protected:
    CopyWarsSceneTest() : MiniGameSceneTest("CopyWars") { Render(640, 360); }
};

TEST_F(CopyWarsSceneTest, RegistersUnderItsSceneName) {
    RegisterCopyWarsScene();
    EXPECT_TRUE(engine::SceneManager::IsRegistered("CopyWars"));
}

TEST_F(CopyWarsSceneTest, BundledRecordingPlaysAGameToTheEndWithAWinner) {
    CopyWarsSceneSettings settings;
    settings.input.posesFile = CopyWarsScene::RecordingPath();
    PartyGameCore* core = &Load(&CopyWarsScene::Build, settings);
    // The argument lets the search include inactive objects; the driver's object is still inactive
    // right after loading.
    CopyWarsGameDriver* driver = engine.scenes().FindFirst<CopyWarsGameDriver>(true);
    ASSERT_NE(driver, nullptr);
    bool roundBeforePlay = false;
    // The limit is 30 * 90 = 2700 frames of 1/30 s, or 90 s of game time.
    const bool ended = engine.RunUntil(
        [&] {
            // Checked inside the polled condition, because a round during setup would no longer be
            // visible at the end.
            if (core->state.Value() == GameState::Setup && driver->gameState == CopyWarsGameDriver::GameState::Matching)
                roundBeforePlay = true;
            return core->state.Value() == GameState::Ended;
        },
        30 * 90, kCopyWarsSceneFrame);
    PrintStatesAndScores();
    ASSERT_TRUE(ended);
    EXPECT_FALSE(roundBeforePlay) << "no round runs during the setup";
    EXPECT_TRUE(engine.log().Contains("CopyWarsGameDriver: round over"));
    EXPECT_GT(Score(0), Score(1)) << "the player who copies wins";
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, ""), 0) << "a clean run logs no error";
}

}  // namespace
}  // namespace Fizzmoor::CopyWars
