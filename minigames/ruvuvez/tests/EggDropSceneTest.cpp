#include "minigames/ruvuvez/EggDropScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "gameruntime/core/PartyGameCore.h"
#include "minigames/ruvuvez/EggDropBasketBehaviour.h"
#include "minigames/ruvuvez/EggDropGameRule.h"

#include "minigames/common/testing/MiniGameSceneTest.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    PartyGameCore& core = Load(&EggDropScene::Build, settings);
    size_t mostLive = 0;
    ASSERT_TRUE(RunToEnded(core, [&] { mostLive = std::max(mostLive, engine::GameObject::FindGameObjectsWithTag("Egg").size() + engine.scenes().FindAll<EggDropBasketBehaviour>(false).size()); }));
    PrintStatesAndScores();
    ExpectEveryStateAWinnerAndACleanEnd();
    EXPECT_TRUE(engine.log().Contains("EggDrop: score ")) << "baskets and eggs changed the money";
    EXPECT_LE(mostLive, 60u) << "what is spawned is removed again and never piles up";
    engine.LoadScene([](engine::Scene&) {});
    EXPECT_EQ(engine::GameObject::FindGameObjectsWithTag("Egg").size() + engine.scenes().FindAll<EggDropBasketBehaviour>(false).size(), 0u) << "nothing spawned outlives its scene";
}

TEST_F(EggDropSceneTest, OnePlayerWalkingAcrossStillReachesTheEnd) {
    EggDropSceneSettings settings;
    settings.randomSeed = 3;
    ExpectOnePlayerWalkingAcrossReachesTheEnd(&EggDropScene::Build, settings);
}

}  // namespace
}  // namespace Fizzmoor::EggDrop
