#include "minigames/zezovizo/NailedItScene.h"

#include "engine/core/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/storage/AppPaths.h"
#include "gameruntime/core/PartyGameCore.h"
#include "minigames/zezovizo/NailBehaviour.h"
#include "minigames/zezovizo/NailedItGameRule.h"

#include "minigames/common/testing/MiniGameSceneTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

namespace Fizzmoor::NailedIt {
namespace {

using Fizzmoor::Common::GameState;
using Fizzmoor::Common::PartyGameCore;


class NailedItSceneTest : public Common::testing::MiniGameSceneTest {
protected:
    NailedItSceneTest() : MiniGameSceneTest("NailedIt: ") {}

    PartyGameCore& Load(const NailedItSceneSettings& settings) {
        return MiniGameSceneTest::Load([settings](engine::Scene& scene) { NailedItScene::Build(scene, settings); });
    }
};

TEST_F(NailedItSceneTest, RegistersUnderItsSceneName) {
    NailedItScene::Register();
    EXPECT_TRUE(engine::SceneManager::IsRegistered("NailedIt"));
}

// The whole scene on the bundled recording of two players hammering.
TEST_F(NailedItSceneTest, TheHammeringRecordingPlaysAGameToTheEndWithAWinner) {
    NailedItSceneSettings settings;
    settings.input.posesFile = NailedItScene::HammerRecordingPath();
    Render();
    PartyGameCore& core = Load(settings);
    double playedFrom = -1.0, playedTo = -1.0;
    core.state.Subscribe([&](const GameState& state) {
        if (state == GameState::Playing && playedFrom < 0) playedFrom = engine::Time::time();
        if (state == GameState::Ending && playedTo < 0) playedTo = engine::Time::time();
    }).AddTo(core.destroyCancellationToken());
    ASSERT_TRUE(RunToEnded(core));
    std::cout << "  [game] played " << playedTo - playedFrom << " s\n";
    for (const engine::testing::LogLine& line : engine.log().Lines()) {
        if (line.message.find("NailedIt: ") != std::string::npos || line.message.find("State updated") != std::string::npos) {
            std::cout << "  [game] " << line.message << "\n";
        }
    }
    for (const char* state : {"Setup", "Playing", "Ending", "Ended"}) {
        EXPECT_TRUE(engine.log().Contains(std::string("State updated to ") + state)) << state;
    }
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, ""), 0) << "a clean run logs no error";
    const int left = Score(0), right = Score(1);
    EXPECT_NE(left, right) << "the run has a winner";
    EXPECT_TRUE(engine.log().Contains(left > right ? "winner Player 1" : "winner Player 2"));
    auto* rule = engine.scenes().FindFirst<NailedItGameRule>(false);
    ASSERT_NE(rule, nullptr);
    EXPECT_TRUE(rule->activatedColliders);
    EXPECT_EQ(rule->nailsSet, left + right);
    int hammered = 0;
    for (NailBehaviour* nail : engine.scenes().FindAll<NailBehaviour>(false)) {
        hammered += nail->state == NailBehaviour::State::Hammered ? 1 : 0;
    }
    EXPECT_EQ(hammered, left + right) << "every point is a nail driven home";
    RecordProperty("leftScore", left);
    RecordProperty("rightScore", right);
}

// Bad input: nobody in view, so the nails never come out; the core's time limit ends a tie.
TEST_F(NailedItSceneTest, AGameWithNobodySeenEndsByTimeInATie) {
    NailedItSceneSettings settings;
    settings.withSetupScreen = false;
    settings.input.posesFile = "assets/poses/no-such-recording.json";
    PartyGameCore& core = Load(settings);
    ASSERT_TRUE(RunToEnded(core));
    EXPECT_EQ(Score(0), 0);
    EXPECT_EQ(Score(1), 0);
    EXPECT_TRUE(engine.log().Contains("NailedIt: game over, 0 to 0, winner nobody"));
    auto* rule = engine.scenes().FindFirst<NailedItGameRule>(false);
    ASSERT_NE(rule, nullptr);
    EXPECT_FALSE(rule->activatedColliders);
}

// Bad input: one player only; one player's arms switch both sides on and the game still ends.
TEST_F(NailedItSceneTest, AGameWithOnePlayerOnlyStillEnds) {
    NailedItSceneSettings settings;
    settings.withSetupScreen = false;
    settings.input.posesFile = (engine::AppPaths::StreamingAssetsPath() / "poses" / "one-player-raising-hands.json").string();
    PartyGameCore& core = Load(settings);
    ASSERT_TRUE(RunToEnded(core));
    auto* rule = engine.scenes().FindFirst<NailedItGameRule>(false);
    ASSERT_NE(rule, nullptr);
    EXPECT_TRUE(rule->activatedColliders);
}

}  // namespace
}  // namespace Fizzmoor::NailedIt
