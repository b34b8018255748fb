/*
 * Plays the whole air-hockey scene headlessly through the shared mini-game fixture. One test
 * checks registration, one runs the bundled recording to a finished game, and one leaves a single
 * player walking across. The two game tests fix the random seed so that the pucks' pushes repeat
 * from run to run.
 */
#include "minigames/airhockey/AirHockeyScene.h"

#include "engine/core/SceneManager.h"
#include "gameruntime/core/PartyGameCore.h"
#include "minigames/airhockey/HockeyPlayerBehaviour.h"
#include "minigames/common/testing/MiniGameSceneTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace Fizzmoor::AirHockey {
namespace {

using Fizzmoor::Common::PartyGameCore;

class AirHockeySceneTest : public Common::testing::MiniGameSceneTest {
protected:
    AirHockeySceneTest() : MiniGameSceneTest("AirHockey: ") { Render(640, 360); }
};

TEST_F(AirHockeySceneTest, RegistersUnderItsSceneName) {
    AirHockeyScene::Register();
    EXPECT_TRUE(engine::SceneManager::IsRegistered("AirHockey"));
}

TEST_F(AirHockeySceneTest, BundledRecordingPlaysAGameToTheEndWithAWinner) {
    AirHockeySceneSettings settings;
    settings.input.posesFile = AirHockeyScene::RecordingPath();
    settings.randomSeed = 5;
    PartyGameCore& core = Load(&AirHockeyScene::Build, settings);
    // Every serve pushes the puck towards a goal, so goals alone do not show play: count each
    // striker's touches of the puck.
    std::array<int, 2> touches{};
    const auto strikers = engine.scenes().FindAll<HockeyPlayerBehaviour>(false);
    // Stops here unless there are exactly two strikers, since the name test below counts any name
    // other than "Striker1" as player 2.
    ASSERT_EQ(strikers.size(), 2u);
    for (HockeyPlayerBehaviour* striker : strikers) {
        const int player = striker->gameObject().name() == "Striker1" ? 0 : 1;
        // The counters are captured by reference and must outlive the run, while the player index
        // is copied for each striker.
        striker->onContactedPuck.Add([&touches, player] { ++touches[static_cast<size_t>(player)]; });
    }
    ASSERT_TRUE(RunToEnded(core));
    PrintStatesAndScores();
    ExpectEveryStateAWinnerAndACleanEnd();
    // Either player may win, so only the higher score has to be above zero.
    EXPECT_GT(std::max(Score(0), Score(1)), 0) << "goals were scored";
    EXPECT_GT(touches[0], 0) << "player 1's striker touched the puck";
    EXPECT_GT(touches[1], 0) << "player 2's striker touched the puck";
    ExpectNoneOutlivesTheScene<HockeyPlayerBehaviour>();
}

TEST_F(AirHockeySceneTest, OnePlayerWalkingAcrossStillReachesTheEnd) {
    AirHockeySceneSettings settings;
    settings.randomSeed = 3;
    ExpectOnePlayerWalkingAcrossReachesTheEnd(&AirHockeyScene::Build, settings);
}

}  // namespace
}  // namespace Fizzmoor::AirHockey
