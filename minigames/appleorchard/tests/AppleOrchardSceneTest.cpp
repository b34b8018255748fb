/*
 * Plays the apple-catching scene to its end and checks its states, scores and clean-up. The
 * fixture's base class loads and runs the scene, and the fixture adds a count of the apples
 * present. The full game uses the bundled recording and a fixed seed, so its random draws repeat
 * from run to run.
 */
#include "minigames/appleorchard/AppleOrchardScene.h"

#include "engine/core/SceneManager.h"
#include "gameruntime/core/PartyGameCore.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "minigames/common/AppleBasket.h"
#include "minigames/common/testing/MiniGameSceneTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace Fizzmoor::AppleOrchard {
namespace {

class AppleOrchardSceneTest : public Common::testing::MiniGameSceneTest {
protected:
    AppleOrchardSceneTest() : MiniGameSceneTest("AppleOrchard: ") { Render(640, 360); }

    size_t Apples() {
        size_t count = 0;
        // The baskets have rigid bodies as well, so the tag picks out the apples; an apple has one
        // body, so counting bodies counts apples.
        for (const engine::Rigidbody2D* body : engine.scenes().FindAll<engine::Rigidbody2D>(false)) {
            count += body->gameObject().CompareTag(Common::AppleBasket::kAppleTag) ? 1 : 0;
        }
        return count;
    }
};

TEST_F(AppleOrchardSceneTest, RegistersUnderItsSceneName) {
    RegisterAppleOrchardScene();
    EXPECT_TRUE(engine::SceneManager::IsRegistered("AppleOrchard"));
}

TEST_F(AppleOrchardSceneTest, BundledRecordingPlaysAGameToTheEndWithAWinner) {
    AppleOrchardSceneSettings settings;
    settings.input.posesFile = AppleOrchardScene::RecordingPath();
    settings.randomSeed = 7;
    Common::PartyGameCore& core = Load(&AppleOrchardScene::Build, settings);
    size_t most = 0;
    ASSERT_TRUE(RunToEnded(core, [&] { most = std::max(most, Apples()); }));
    PrintStatesAndScores();
    ExpectEveryStateAWinnerAndACleanEnd();
    // Five normal apples score 2 each and their batch adds 5 each: 10 + 25 = 35, the least a full
    // batch gives.
    EXPECT_GE(std::max(Score(0), Score(1)), 2 * 5 + 5 * 5) << "a full batch of apples was caught";
    // Two trees drop one apple each per 0.8 s, so if apples piled up, 40 would be passed after
    // about 16 s.
    EXPECT_LE(most, 40u) << "apples that were missed or batched go";
    ExpectNoneOutlivesTheScene<engine::Rigidbody2D>();
}

// Bad input: one player only, who walks across the picture and out of it; the game still ends.
TEST_F(AppleOrchardSceneTest, OnePlayerWalkingAcrossStillReachesTheEnd) {
    AppleOrchardSceneSettings settings;
    settings.randomSeed = 3;
    ExpectOnePlayerWalkingAcrossReachesTheEnd(&AppleOrchardScene::Build, settings);
}

}  // namespace
}  // namespace Fizzmoor::AppleOrchard
