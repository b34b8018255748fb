#include "minigames/deduvuveda/RezOzovidaScene.h"

#include "engine/core/SceneManager.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/storage/AppPaths.h"
#include "engine/testing/TestEngine.h"
#include "gameruntime/core/PartyGameCore.h"
#include "gameruntime/scores/BazaarPartyScoreController.h"
#include "gameruntime/sessions/BazaarPartyGameSessionController.h"
#include "media/fakes/RecordingThumbnailCapturer.h"
#include "minigames/deduvuveda/IceBlock.h"
#include "minigames/deduvuveda/RezOzovidaGameRule.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>

namespace Fizzmoor::RezOzovida {
namespace {

using Fizzmoor::Common::GameState;
using Fizzmoor::Common::PartyGameCore;

constexpr double kFrame = 1.0 / 60.0;
// Longer than any game: 30 s of play, the end countdown, the end sound.
constexpr int kMaxFrames = 60 * 50;

class RezOzovidaSceneTest : public ::testing::Test {
protected:
    RezOzovidaSceneTest() { engine::Physics2D::ResetSettings(); }
    ~RezOzovidaSceneTest() override { engine::Physics2D::ResetSettings(); }

    PartyGameCore& Load(RezOzovidaSceneSettings settings) {
        settings.placementSeed = 5;
        engine.LoadScene([settings](engine::Scene& scene) { RezOzovidaScene::Build(scene, settings); });
        PartyGameCore* core = engine.scenes().FindFirst<PartyGameCore>(false);
        EXPECT_NE(core, nullptr);
        return *core;
    }

    // The run's account of itself: every state change and score line, printed for the record.
    void PrintStatesAndScores() {
        for (const engine::testing::LogLine& line : engine.log().Lines()) {
            if (line.message.find("State updated to ") != std::string::npos ||
                line.message.find("RezOzovida: ") != std::string::npos || line.level >= engine::LogLevel::Warning) {
                std::cout << "  [game] " << line.message << "\n";
            }
        }
    }

    int Score(int side) {
        auto* session = engine.scenes().FindFirst<Fizzmoor::Common::BazaarPartyGameSessionController>(false);
        return session->GetScoreController(side)->score();
    }

    engine::testing::TestEngine engine;
};

TEST_F(RezOzovidaSceneTest, RegistersUnderItsSceneName) {
    RegisterRezOzovidaScene();
    EXPECT_TRUE(engine::SceneManager::IsRegistered("RezOzovida"));
}

// The whole scene on the bundled recording of two players swinging at their blocks.
TEST_F(RezOzovidaSceneTest, TheSwingRecordingPlaysAGameToTheEndWithAWinner) {
    RezOzovidaSceneSettings settings;
    settings.input.posesFile = RezOzovidaScene::SwingRecordingPath();
    PartyGameCore& core = Load(settings);
    bool sawPlaying = false;
    ASSERT_TRUE(engine.RunUntil(
        [&] {
            sawPlaying = sawPlaying || core.state.Value() == GameState::Playing;
            return core.state.Value() == GameState::Ended;
        },
        kMaxFrames, kFrame));
    PrintStatesAndScores();
    EXPECT_TRUE(sawPlaying);
    for (const char* state : {"Initializing", "Setup", "Playing", "Ending", "Ended"}) {
        EXPECT_TRUE(engine.log().Contains(std::string("State updated to ") + state)) << state;
    }
    EXPECT_TRUE(engine.log().Contains("RezOzovida: score "));
    auto* capturer = dynamic_cast<Fizzmoor::Common::RecordingThumbnailCapturer*>(core.thumbnailCapturer.get());
    ASSERT_NE(capturer, nullptr);
    ASSERT_FALSE(capturer->captures.empty());
    EXPECT_EQ(capturer->captures[0].size, Fizzmoor::Common::SceneCapturer::Size::P720) << "the half-way picture";
    EXPECT_EQ(capturer->saves.size(), 1u) << "saved once at the end";
    const int left = Score(0), right = Score(1);
    EXPECT_NE(left, right) << "the run has a winner";
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0) << "both players broke ice";
    EXPECT_TRUE(engine.log().Contains(left > right ? "winner Player 1" : "winner Player 2"));
    auto* rule = engine.scenes().FindFirst<RezOzovidaGameRule>(false);
    ASSERT_NE(rule, nullptr);
    EXPECT_TRUE(rule->activatedColliderForPlayer[0]);
    EXPECT_TRUE(rule->activatedColliderForPlayer[1]);
    for (IceBlock* block : engine.scenes().FindAll<IceBlock>(false)) {
        EXPECT_EQ(block->state(), IceBlock::State::Disabled) << "every block left standing is off after the game";
    }
    RecordProperty("leftScore", left);
    RecordProperty("rightScore", right);
}

// Bad input: only one player ever in the frame; player two's picks never switch on.
TEST_F(RezOzovidaSceneTest, AGameWithOnePlayerOnlyStillEnds) {
    RezOzovidaSceneSettings settings;
    settings.input.posesFile = (engine::AppPaths::StreamingAssetsPath() / "poses" / "one-player-jumping.json").string();
    PartyGameCore& core = Load(settings);
    ASSERT_TRUE(engine.RunUntil([&] { return core.state.Value() == GameState::Ended; }, kMaxFrames, kFrame));
    auto* rule = engine.scenes().FindFirst<RezOzovidaGameRule>(false);
    ASSERT_NE(rule, nullptr);
    EXPECT_FALSE(rule->activatedColliderForPlayer[1]);
    EXPECT_EQ(Score(1), 0);
}

// Bad input: a recording file that is not there, so nobody is ever seen; the game still ends.
TEST_F(RezOzovidaSceneTest, AGameWithNobodySeenEndsByTime) {
    RezOzovidaSceneSettings settings;
    settings.input.posesFile = "assets/poses/no-such-recording.json";
    PartyGameCore& core = Load(settings);
    ASSERT_TRUE(engine.RunUntil([&] { return core.state.Value() == GameState::Ended; }, kMaxFrames, kFrame));
    EXPECT_EQ(Score(0), 0);
    EXPECT_EQ(Score(1), 0);
    EXPECT_TRUE(engine.log().Contains("winner nobody"));
}

}  // namespace
}  // namespace Fizzmoor::RezOzovida
