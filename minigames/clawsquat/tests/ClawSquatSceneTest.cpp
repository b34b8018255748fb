/*
 * Loads the whole ClawSquat scene and plays it to its end, once from a recording of poses and once
 * with a single walking player. Loading, running and the end checks come from the
 * MiniGameSceneTest base. Fixed random seeds make the random choices repeat from run to run.
 */
#include "minigames/clawsquat/ClawSquatScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "gameruntime/core/PartyGameCore.h"
#include "minigames/clawsquat/ClawBehaviour.h"
#include "minigames/common/testing/MiniGameSceneTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace Fizzmoor::ClawSquat {
namespace {

class ClawSquatSceneTest : public Common::testing::MiniGameSceneTest {
protected:
    ClawSquatSceneTest() : MiniGameSceneTest("ClawSquat: ") { Render(640, 360); }

    size_t Live() { return engine.scenes().FindAll<engine::Rigidbody2D>(false).size(); }
};

TEST_F(ClawSquatSceneTest, RegistersUnderItsSceneName) {
    RegisterClawSquatScene();
    EXPECT_TRUE(engine::SceneManager::IsRegistered("ClawSquat"));
}

TEST_F(ClawSquatSceneTest, BundledRecordingPlaysAGameToTheEndWithAWinner) {
    ClawSquatSceneSettings settings;
    settings.input.posesFile = ClawSquatScene::RecordingPath();
    settings.randomSeed = 7;
    Common::PartyGameCore& core = Load(&ClawSquatScene::Build, settings);
    // Bodies that stay for the whole game are in this count as well as in the later peak, so the
    // difference shows only what was added.
    const size_t atStart = Live();
    size_t most = 0;
    int drops = 0;
    std::array<ClawBehaviour::State, 2> last{};
    ASSERT_TRUE(RunToEnded(core, [&] {
        most = std::max(most, Live());
        for (size_t i = 0; i < 2; ++i) {
            const auto* claw = engine::GameObject::Find(i == 0 ? "Arena/Claw1" : "Arena/Claw2");
            if (!claw) continue;
            const ClawBehaviour::State now = claw->GetComponent<ClawBehaviour>()->ClawState();
            // Fired lasts for many calls, so a drop counts only when the claw's state at the
            // previous call was a different one.
            if (now == ClawBehaviour::State::Fired && last[i] != now) ++drops;
            last[i] = now;
        }
    }));
    PrintStatesAndScores();
    ExpectEveryStateAWinnerAndACleanEnd();
    EXPECT_GE(drops, 5) << "the squats dropped the claws";
    // Either player may win, so the better score of the two is the one tested.
    EXPECT_GE(std::max(Score(0), Score(1)), 2) << "the claws brought balls to the net";
    EXPECT_LE(most, atStart + 4) << "the piles are topped up, never overfilled";
    ExpectNoneOutlivesTheScene<engine::Rigidbody2D>();
}

TEST_F(ClawSquatSceneTest, OnePlayerWalkingAcrossStillReachesTheEnd) {
    ClawSquatSceneSettings settings;
    settings.randomSeed = 3;
    ExpectOnePlayerWalkingAcrossReachesTheEnd(&ClawSquatScene::Build, settings);
}

}  // namespace
}  // namespace Fizzmoor::ClawSquat
