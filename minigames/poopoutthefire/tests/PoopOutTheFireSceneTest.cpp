/*
 * Plays the complete scene on the shared mini-game fixture, which loads it, feeds it poses and
 * steps it to its end. One game runs on the bundled two-player recording and checks scores and
 * clean-up, another on a single walking player.
 */
#include "minigames/poopoutthefire/PoopOutTheFireScene.h"

#include "engine/core/SceneManager.h"
#include "gameruntime/core/PartyGameCore.h"
#include "minigames/poopoutthefire/GingerbreadManBehaviour.h"
#include "minigames/common/testing/MiniGameSceneTest.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Fizzmoor::PoopOutTheFire {
namespace {

using Fizzmoor::Common::PartyGameCore;

class PoopOutTheFireSceneTest : public Common::testing::MiniGameSceneTest {
protected:
    PoopOutTheFireSceneTest() : MiniGameSceneTest("PoopOutTheFire: ") { Render(640, 360); }
};

TEST_F(PoopOutTheFireSceneTest, RegistersUnderItsSceneName) {
    PoopOutTheFireScene::Register();
    EXPECT_TRUE(engine::SceneManager::IsRegistered("PoopOutTheFire"));
}

TEST_F(PoopOutTheFireSceneTest, BundledRecordingPlaysAGameToTheEndWithAWinner) {
    PoopOutTheFireSceneSettings settings;
    settings.input.posesFile = PoopOutTheFireScene::RecordingPath();
    // Fixes the doors and running speeds, so the same recording meets the same runners each time.
    settings.randomSeed = 5;
    PartyGameCore& core = Load(&PoopOutTheFireScene::Build, settings);
    // The highest number seen during the game, since a count taken at the end would miss a pile-up
    // in between.
    size_t mostLive = 0;
    ASSERT_TRUE(RunToEnded(core, [&] { mostLive = std::max(mostLive, engine.scenes().FindAll<GingerbreadManBehaviour>(false).size()); }));
    PrintStatesAndScores();
    EXPECT_GT(mostLive, 0u);
    // One runner comes every 2 s and a saved one stays about 11 s, so some six saved runners can
    // overlap with those still running.
    EXPECT_LE(mostLive, 10u) << "what is spawned is removed again and never piles up";
    ExpectEveryStateAWinnerAndACleanEnd();
    EXPECT_GT(std::max(Score(0), Score(1)), 0) << "runners were saved";
    ExpectNoneOutlivesTheScene<GingerbreadManBehaviour>();
}

TEST_F(PoopOutTheFireSceneTest, OnePlayerWalkingAcrossStillReachesTheEnd) {
    PoopOutTheFireSceneSettings settings;
    settings.randomSeed = 3;
    ExpectOnePlayerWalkingAcrossReachesTheEnd(&PoopOutTheFireScene::Build, settings);
}

}  // namespace
}  // namespace Fizzmoor::PoopOutTheFire
