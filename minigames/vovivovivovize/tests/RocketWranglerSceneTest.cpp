/*
 * Plays the RocketWrangler scene from loading to its ended state on different pose inputs and
 * checks what is left of the scores. Each game test prepares settings, passes them to Load, and
 * lets RunToEnded drive the core before it reads any score. A score of 5 is what the tests expect
 * of a player no rocket has hit, so lower values stand for hits taken.
 */
#include "minigames/vovivovivovize/RocketWranglerScene.h"

#include "engine/core/SceneManager.h"
#include "engine/storage/AppPaths.h"
#include "gameruntime/core/PartyGameCore.h"
#include "minigames/vovivovivovize/RocketAttacker.h"
#include "minigames/vovivovivovize/RocketTargetPoseNodeFollower.h"

#include "minigames/common/testing/MiniGameSceneTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

namespace Fizzmoor::RocketWrangler {
namespace {

using Fizzmoor::Common::PartyGameCore;


class RocketWranglerSceneTest : public Common::testing::MiniGameSceneTest {
protected:
    RocketWranglerSceneTest() : MiniGameSceneTest("RocketWrangler: ") {}

    // Hides the base fixture's Load and wraps the scene builder in a callback. The settings are
    // captured by value, so the callback keeps its own copy and doesn't depend on the caller's
    // variable.
    PartyGameCore& Load(const RocketWranglerSceneSettings& settings) {
        return MiniGameSceneTest::Load([settings](engine::Scene& scene) { RocketWranglerScene::Build(scene, settings); });
    }
};

TEST_F(RocketWranglerSceneTest, RegistersUnderItsSceneName) {
    RocketWranglerScene::Register();
    EXPECT_TRUE(engine::SceneManager::IsRegistered("RocketWrangler"));
}

// The whole scene on the bundled recording of one player dodging and one standing still.
TEST_F(RocketWranglerSceneTest, TheDodgingRecordingPlaysAGameToTheEndWithAWinner) {
    RocketWranglerSceneSettings settings;
    settings.input.posesFile = RocketWranglerScene::DodgeRecordingPath();
    Render();
    PartyGameCore& core = Load(settings);
    // An assertion that stops the test here, because scores and winner mean little if the game
    // didn't reach its end.
    ASSERT_TRUE(RunToEnded(core));
    std::cout << "  [game] played " << PlayedSeconds() << " s\n";
    PrintStatesAndScores();
    ExpectEveryState();
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, ""), 0) << "a clean run logs no error";
    const int left = Score(0), right = Score(1);
    // Taking the lower score asks for a hit on at least one player without saying which: 5 and 3
    // passes, 5 and 5 fails.
    EXPECT_LT(std::min(left, right), 5) << "rockets hit";
    ExpectTheWinnerAsLogged();
    // Runs 180 more frames after the end, which gives rockets and markers time to go before the
    // lookups below.
    engine.RunFrames(60 * 3, kFrame);
    EXPECT_TRUE(engine.scenes().FindAll<RocketAttacker>(false).empty()) << "no rocket outlives the game";
    EXPECT_TRUE(engine.scenes().FindAll<RocketTargetPoseNodeFollower>(false).empty()) << "nor a marker";
    RecordProperty("leftLives", left);
    RecordProperty("rightLives", right);
}

// Bad input: nobody in view, so no rocket is fired; the countdown ends a tie.
TEST_F(RocketWranglerSceneTest, AGameWithNobodySeenEndsByTimeInATie) {
    PartyGameCore& core = Load(NobodySeen(RocketWranglerSceneSettings{}));
    ASSERT_TRUE(RunToEnded(core));
    EXPECT_EQ(Score(0), 5);
    EXPECT_EQ(Score(1), 5);
    EXPECT_TRUE(engine.scenes().FindAll<RocketAttacker>(false).empty());
}

// Bad input: one player only; rockets go at that player alone and the game still ends.
TEST_F(RocketWranglerSceneTest, AGameWithOnePlayerOnlyStillEnds) {
    RocketWranglerSceneSettings settings;
    settings.withSetupScreen = false;
    settings.input.posesFile = (engine::AppPaths::StreamingAssetsPath() / "poses" / "one-player-standing.json").string();
    PartyGameCore& core = Load(settings);
    ASSERT_TRUE(RunToEnded(core));
    // Index 1 is the absent player. Player 0's score is left unchecked, since rockets may hit that
    // player.
    EXPECT_EQ(Score(1), 5) << "nothing is fired at a player never seen";
}

}  // namespace
}  // namespace Fizzmoor::RocketWrangler
