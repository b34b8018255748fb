/*
 * Plays the whole mini game through the shared scene test base instead of testing single
 * components. One test drives it with the bundled pose recording, another with one player walking
 * across, and both have to get to the end of the game. Those two fix the random seed, and a third
 * test checks that registration makes the scene known by name.
 */
#include "minigames/deroruri/DeroRuriScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "gameruntime/core/PartyGameCore.h"
#include "minigames/deroruri/FishBehaviour.h"

#include "minigames/common/testing/MiniGameSceneTest.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    PartyGameCore& core = Load(&DeroRuriScene::Build, settings);
    // Keeps the highest count seen while the game runs, so a pile-up in mid-game fails the test
    // even if the fish are gone by the end.
    size_t mostLive = 0;
    ASSERT_TRUE(RunToEnded(core, [&] { mostLive = std::max(mostLive, engine.scenes().FindAll<FishBehaviour>(false).size()); }));
    PrintStatesAndScores();
    ExpectEveryStateAWinnerAndACleanEnd();
    EXPECT_GT(std::max(Score(0), Score(1)), 0) << "fish were slapped";
    EXPECT_LE(mostLive, 12u) << "what is spawned is removed again and never piles up";
    ExpectNoneOutlivesTheScene<FishBehaviour>();
}

TEST_F(DeroRuriSceneTest, OnePlayerWalkingAcrossStillReachesTheEnd) {
    DeroRuriSceneSettings settings;
    settings.randomSeed = 3;
    ExpectOnePlayerWalkingAcrossReachesTheEnd(&DeroRuriScene::Build, settings);
}

}  // namespace
}  // namespace Fizzmoor::DeroRuri
