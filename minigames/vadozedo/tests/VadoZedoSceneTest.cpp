/*
 * Plays whole games in the scene made by VadoZedoScene::Build, once from the bundled recording and
 * once with a single walking player. The shared scene test base loads the scene and runs it to the
 * end, while settings with a fixed random seed choose the input. It also checks that the scene is
 * registered by name.
 */
#include "minigames/vadozedo/VadoZedoScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "gameruntime/core/PartyGameCore.h"
#include "minigames/vadozedo/NestAttacker.h"
#include "minigames/vadozedo/NestBehaviour.h"

#include "minigames/common/testing/MiniGameSceneTest.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    PartyGameCore& core = Load(&VadoZedoScene::Build, settings);
    size_t mostLive = 0;
    // Counted during the run, because the peak can no longer be seen once the game has ended.
    ASSERT_TRUE(RunToEnded(core, [&] { mostLive = std::max(mostLive, engine.scenes().FindAll<NestAttacker>(false).size()); }));
    PrintStatesAndScores();
    ExpectEveryStateAWinnerAndACleanEnd();
    // Both players start with 5 lives, so a lower score below 5 means at least one hit.
    EXPECT_LT(std::min(Score(0), Score(1)), 5) << "junk reached a nest";
    EXPECT_TRUE(engine.scenes().FindAll<NestBehaviour>(false).empty()) << "the nests go at the end";
    EXPECT_LE(mostLive, 12u) << "what is spawned is removed again and never piles up";
    ExpectNoneOutlivesTheScene<NestAttacker>();
}

TEST_F(VadoZedoSceneTest, OnePlayerWalkingAcrossStillReachesTheEnd) {
    VadoZedoSceneSettings settings;
    settings.randomSeed = 3;
    ExpectOnePlayerWalkingAcrossReachesTheEnd(&VadoZedoScene::Build, settings);
}

}  // namespace
}  // namespace Fizzmoor::VadoZedo
