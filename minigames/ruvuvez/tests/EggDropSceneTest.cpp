/*
 * Plays the whole scene from start to end, once from a recorded player input and once with a
 * single walking player. The base class loads the scene, runs it until it has ended and does the
 * shared checks on states and winner. The tests here add what is particular to this game: both
 * players earn from caught eggs, and spawned objects are removed again.
 */
#include "minigames/ruvuvez/EggDropScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "gameruntime/core/PartyGameCore.h"
#include "minigames/ruvuvez/EggDropBasketBehaviour.h"
#include "minigames/ruvuvez/EggDropGameRule.h"

#include "minigames/common/testing/MiniGameSceneTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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
    // Looked up by name, so the string must equal the one used in registration.
    EXPECT_TRUE(engine::SceneManager::IsRegistered("EggDrop"));
}

TEST_F(EggDropSceneTest, BundledRecordingPlaysAGameToTheEndWithAWinner) {
    EggDropSceneSettings settings;
    settings.input.posesFile = EggDropScene::RecordingPath();
    // Fixes the random choices, so the recorded movements meet the same baskets on every run.
    settings.randomSeed = 7;
    PartyGameCore& core = Load(&EggDropScene::Build, settings);
    size_t mostLive = 0;
    // A fallen egg only ever costs money: every rise of a player's money is a basket that paid
    // out for a caught egg.
    std::array<int, 2> money{Score(0), Score(1)};
    std::array<int, 2> payouts{};
    ASSERT_TRUE(RunToEnded(core, [&] {
        // Keeps the highest number of eggs and baskets alive together, which a count at the end
        // would not reveal.
        mostLive = std::max(mostLive, engine::GameObject::FindGameObjectsWithTag("Egg").size() + engine.scenes().FindAll<EggDropBasketBehaviour>(false).size());
        for (size_t side = 0; side < 2; ++side) {
            const int now = Score(static_cast<int>(side));
            if (now > money[side]) ++payouts[side];
            // Updated on falls too. Going from 50 to 40 and then to 65 counts as one payout,
            // measured from 40.
            money[side] = now;
        }
    }));
    PrintStatesAndScores();
    ExpectEveryStateAWinnerAndACleanEnd();
    EXPECT_GT(payouts[0], 0) << "player 1's baskets caught eggs";
    EXPECT_GT(payouts[1], 0) << "player 2's baskets caught eggs";
    EXPECT_LE(mostLive, 60u) << "what is spawned is removed again and never piles up";
    // An empty scene replaces the game, so whatever is still found afterwards was not tied to its
    // scene.
    engine.LoadScene([](engine::Scene&) {});
    EXPECT_EQ(engine::GameObject::FindGameObjectsWithTag("Egg").size() + engine.scenes().FindAll<EggDropBasketBehaviour>(false).size(), 0u) << "nothing spawned outlives its scene";
}

TEST_F(EggDropSceneTest, OnePlayerWalkingAcrossStillReachesTheEnd) {
    EggDropSceneSettings settings;
    // No recording is named here; the shared helper supplies the walking player.
    settings.randomSeed = 3;
    ExpectOnePlayerWalkingAcrossReachesTheEnd(&EggDropScene::Build, settings);
}

}  // namespace
}  // namespace Fizzmoor::EggDrop
