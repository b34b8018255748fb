#include "minigames/bottlewaddle/BottleWaddleScene.h"

#include "engine/core/SceneManager.h"
#include "engine/time/Time.h"
#include "gameruntime/core/PartyGameCore.h"
#include "minigames/bottlewaddle/WaterSprayController.h"
#include "minigames/common/testing/MiniGameSceneTest.h"

#include <gtest/gtest.h>

namespace Fizzmoor::BottleWaddle {
namespace {

using Fizzmoor::Common::GameState;
using Fizzmoor::Common::PartyGameCore;

class BottleWaddleSceneTest : public Common::testing::MiniGameSceneTest {
protected:
    BottleWaddleSceneTest() : MiniGameSceneTest("BottleWaddle: ") {}

    PartyGameCore& Load(const BottleWaddleSceneSettings& settings) {
        return MiniGameSceneTest::Load([settings](engine::Scene& scene) { BottleWaddleScene::Build(scene, settings); });
    }
};

TEST_F(BottleWaddleSceneTest, RegistersUnderItsSceneName) {
    BottleWaddleScene::Register();
    EXPECT_TRUE(engine::SceneManager::IsRegistered("BottleWaddle"));
}

// The whole scene on its bundled recording: player one waddles hard and sprays longer.
TEST_F(BottleWaddleSceneTest, TheWaddlingRecordingChargesSpraysAndEndsWithAWinner) {
    BottleWaddleSceneSettings settings;
    settings.input.posesFile = BottleWaddleScene::RecordingPath();
    Render();
    PartyGameCore& core = Load(settings);
    double playing = -1.0, countdown = -1.0;
    core.state.Subscribe([&](const GameState& state) {
        if (state == GameState::Playing && playing < 0) playing = engine::Time::time();
        if (state == GameState::CountingDown && countdown < 0) countdown = engine::Time::time();
    }).AddTo(core.destroyCancellationToken());
    ASSERT_TRUE(RunToEnded(core));
    PrintStatesAndScores();
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, ""), 0) << "a clean run logs no error";
    float longest = 0.0f;
    for (WaterSprayController* spray : engine.scenes().FindAll<WaterSprayController>(true)) {
        longest = std::max(longest, spray->GetSprayDuration());
        EXPECT_TRUE(spray->finished());
    }
    // Charging, then the countdown three seconds before the longest spray ends.
    EXPECT_NEAR(countdown - playing, BottleWaddleScene::kChargeSeconds + std::max(longest, 8.0f) - 3.0f, 0.2);
    const int left = Score(0), right = Score(1);
    EXPECT_GT(left, right) << "player one charged more and sprayed longer";
    EXPECT_TRUE(engine.log().Contains("winner Player 1"));
    RecordProperty("leftScore", left);
    RecordProperty("rightScore", right);
}

// Bad input: nobody in view; the bottles open uncharged, spray their shortest, and the game ends.
TEST_F(BottleWaddleSceneTest, AGameWithNobodySeenStillEnds) {
    PartyGameCore& core = Load(NobodySeen(BottleWaddleSceneSettings{}));
    ASSERT_TRUE(RunToEnded(core));
}

// Bad input: one player only, who walks across the picture and out of it.
TEST_F(BottleWaddleSceneTest, AGameWithOnePlayerWalkingAwayStillEnds) {
    PartyGameCore& core = Load(OnePlayerWalkingAcross(BottleWaddleSceneSettings{}));
    ASSERT_TRUE(RunToEnded(core));
}

}  // namespace
}  // namespace Fizzmoor::BottleWaddle
