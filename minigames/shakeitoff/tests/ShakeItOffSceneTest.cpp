#include "minigames/shakeitoff/ShakeItOffScene.h"

#include "engine/core/SceneManager.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/render/RenderSystem.h"
#include "engine/time/Time.h"
#include "engine/storage/AppPaths.h"
#include "engine/testing/TestEngine.h"
#include "foundation/analytics/AnalyticsManager.h"
#include "gameruntime/core/PartyGameCore.h"
#include "gameruntime/scores/BazaarPartyScoreController.h"
#include "gameruntime/sessions/BazaarPartyGameSessionController.h"
#include "minigames/shakeitoff/StickyAttacker.h"
#include "minigames/shakeitoff/StickyAttackerPoseNodeFollower.h"
#include "platform/analytics/IProductAnalyticsService.h"
#include "platform/analytics/RecordingProductAnalytics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>
#include <unistd.h>

namespace Fizzmoor::ShakeItOff {
namespace {

using Fizzmoor::Common::GameState;
using Fizzmoor::Common::PartyGameCore;

constexpr double kFrame = 1.0 / 60.0;
constexpr int kMaxFrames = 60 * 70;

class ShakeItOffSceneTest : public ::testing::Test {
protected:
    ShakeItOffSceneTest() {
        engine::Physics2D::ResetSettings();
        platform::IProductAnalyticsService::SetCurrent(analytics);
        AnalyticsManager::ResetState();
    }
    ~ShakeItOffSceneTest() override {
        engine::Physics2D::ResetSettings();
        AnalyticsManager::ResetState();
        platform::IProductAnalyticsService::SetCurrent(nullptr);
    }

    PartyGameCore& Load(const ShakeItOffSceneSettings& settings) {
        engine.LoadScene([settings](engine::Scene& scene) { ShakeItOffScene::Build(scene, settings); });
        PartyGameCore* core = engine.scenes().FindFirst<PartyGameCore>(false);
        EXPECT_NE(core, nullptr);
        return *core;
    }

    // A headless renderer, for the session video and thumbnail.
    void Render() {
        engine::WindowSettings window;
        window.width = 1280;
        window.height = 720;
        window.headless = true;
        render = std::make_unique<engine::RenderSystem>(engine.engine(), window);
    }

    // Play up to Ending, then frames until the recording's file is done and the game has ended.
    bool RunToEnded(PartyGameCore& core) {
        const bool ending = engine.RunUntil(
            [&] { return core.state.Value() == GameState::Ending || core.state.Value() == GameState::Ended; },
            kMaxFrames, kFrame);
        if (!ending) return false;
        for (int i = 0; i < 1'000'000 && core.state.Value() != GameState::Ended; ++i) {
            engine.RunFrames(1, kFrame);
            std::this_thread::yield();
        }
        return core.state.Value() == GameState::Ended;
    }

    int Score(int side) {
        auto* session = engine.scenes().FindFirst<Fizzmoor::Common::BazaarPartyGameSessionController>(false);
        return session->GetScoreController(side)->score();
    }

    struct ScratchFolders {
        ScratchFolders() {
            root = std::filesystem::temp_directory_path() / ("jh_shake_" + std::to_string(::getpid()));
            std::filesystem::remove_all(root);
            setenv("JH_DATA_DIR", (root / "data").c_str(), 1);
            setenv("JH_CACHE_DIR", (root / "cache").c_str(), 1);
        }
        ~ScratchFolders() { std::filesystem::remove_all(root); }
        std::filesystem::path root;
    };

    std::shared_ptr<platform::RecordingProductAnalytics> analytics = std::make_shared<platform::RecordingProductAnalytics>();
    ScratchFolders folders;
    engine::testing::TestEngine engine;
    std::unique_ptr<engine::RenderSystem> render;
};

TEST_F(ShakeItOffSceneTest, RegistersUnderItsSceneName) {
    ShakeItOffScene::Register();
    EXPECT_TRUE(engine::SceneManager::IsRegistered("ShakeItOff"));
}

// The whole scene on the bundled recording of two players shaking critters off in bursts.
TEST_F(ShakeItOffSceneTest, TheShakingRecordingPlaysAGameToTheEndWithAWinner) {
    ShakeItOffSceneSettings settings;
    settings.input.posesFile = ShakeItOffScene::ShakeRecordingPath();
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
        if (line.message.find("ShakeItOff: ") != std::string::npos || line.message.find("State updated") != std::string::npos) {
            std::cout << "  [game] " << line.message << "\n";
        }
    }
    for (const char* state : {"Setup", "Playing", "Ending", "Ended"}) {
        EXPECT_TRUE(engine.log().Contains(std::string("State updated to ") + state)) << state;
    }
    // A joint due to break with no velocity kept logs its error and holds on: the one error a clean
    // run may log.
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, "") - engine.log().Count(engine::LogLevel::Error, "No samples available"), 0)
        << "a clean run logs no other error";
    const int left = Score(0), right = Score(1);
    EXPECT_NE(left, right) << "the run has a winner";
    EXPECT_TRUE(left != 0 || right != 0) << "critters were shaken off (and landed on the other player)";
    EXPECT_TRUE(engine.log().Contains(left > right ? "winner Player 1" : "winner Player 2"));
    for (StickyAttacker* critter : engine.scenes().FindAll<StickyAttacker>(false)) {
        EXPECT_GT(critter->transform().position().y, StickyAttacker::kFallOutY) << "nothing left falling";
    }
    RecordProperty("leftScore", left);
    RecordProperty("rightScore", right);
}

// Bad input: nobody in view, so no critter appears; the time limit ends a tie.
TEST_F(ShakeItOffSceneTest, AGameWithNobodySeenEndsByTimeInATie) {
    ShakeItOffSceneSettings settings;
    settings.withSetupScreen = false;
    settings.input.posesFile = "assets/poses/no-such-recording.json";
    PartyGameCore& core = Load(settings);
    ASSERT_TRUE(RunToEnded(core));
    EXPECT_EQ(Score(0), 0);
    EXPECT_EQ(Score(1), 0);
    EXPECT_TRUE(engine.scenes().FindAll<StickyAttacker>(false).empty());
}

// Bad input: one player only; critters go to that player alone and the game still ends.
TEST_F(ShakeItOffSceneTest, AGameWithOnePlayerOnlyStillEnds) {
    ShakeItOffSceneSettings settings;
    settings.withSetupScreen = false;
    settings.input.posesFile = (engine::AppPaths::StreamingAssetsPath() / "poses" / "one-player-standing.json").string();
    PartyGameCore& core = Load(settings);
    ASSERT_TRUE(RunToEnded(core));
    EXPECT_EQ(Score(1), 0) << "no critter goes to a player never seen";
}

}  // namespace
}  // namespace Fizzmoor::ShakeItOff
