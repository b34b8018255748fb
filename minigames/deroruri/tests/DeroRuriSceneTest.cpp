#include "minigames/deroruri/DeroRuriScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/render/RenderSystem.h"
#include "engine/testing/TestEngine.h"
#include "foundation/analytics/AnalyticsManager.h"
#include "gameruntime/core/PartyGameCore.h"
#include "gameruntime/scores/BazaarPartyScoreController.h"
#include "gameruntime/sessions/BazaarPartyGameSessionController.h"
#include "platform/analytics/IProductAnalyticsService.h"
#include "platform/analytics/RecordingProductAnalytics.h"
#include "minigames/deroruri/FishBehaviour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

namespace Fizzmoor::DeroRuri {
namespace {

using Fizzmoor::Common::GameState;
using Fizzmoor::Common::PartyGameCore;

constexpr double kFrame = 1.0 / 60.0;
// Longer than any game: the setup, 30 s of play, the end countdown and the end sound.
constexpr int kMaxFrames = 60 * 70;

// The whole scene, headless, on its bundled recording, with the app's data folders in a scratch
// folder of this test.
class DeroRuriSceneTest : public ::testing::Test {
protected:
    DeroRuriSceneTest() {
        engine::Physics2D::ResetSettings();
        platform::IProductAnalyticsService::SetCurrent(analytics);
        AnalyticsManager::ResetState();
        engine::WindowSettings window;
        window.width = 640;
        window.height = 360;
        window.headless = true;
        render = std::make_unique<engine::RenderSystem>(engine.engine(), window);
    }
    ~DeroRuriSceneTest() override {
        render.reset();
        engine::Physics2D::ResetSettings();
        AnalyticsManager::ResetState();
        platform::IProductAnalyticsService::SetCurrent(nullptr);
    }

    struct ScratchFolders {
        ScratchFolders() {
            root = std::filesystem::temp_directory_path() / ("jh_deroruri_" + std::to_string(::getpid()));
            std::filesystem::remove_all(root);
            setenv("JH_DATA_DIR", (root / "data").c_str(), 1);
            setenv("JH_CACHE_DIR", (root / "cache").c_str(), 1);
        }
        ~ScratchFolders() { std::filesystem::remove_all(root); }
        std::filesystem::path root;
    };

    int Score(int side) {
        auto* session = engine.scenes().FindFirst<Fizzmoor::Common::BazaarPartyGameSessionController>(false);
        return session->GetScoreController(side)->score();
    }

    // Runs until Ended; `eachFrame` sees every frame of play.
    bool RunToEnded(PartyGameCore& core, const std::function<void()>& eachFrame) {
        const bool ending = engine.RunUntil(
            [&] {
                if (core.state.Value() == GameState::Playing || core.state.Value() == GameState::CountingDown) eachFrame();
                return core.state.Value() == GameState::Ending || core.state.Value() == GameState::Ended;
            },
            kMaxFrames, kFrame);
        if (!ending) return false;
        for (int i = 0; i < 1'000'000 && core.state.Value() != GameState::Ended; ++i) {
            engine.RunFrames(1, kFrame);
            std::this_thread::yield();
        }
        return core.state.Value() == GameState::Ended;
    }

    void PrintStatesAndScores() {
        for (const engine::testing::LogLine& line : engine.log().Lines()) {
            if (line.message.find("State updated to ") != std::string::npos ||
                line.message.find("DeroRuri: ") != std::string::npos || line.level >= engine::LogLevel::Warning) {
                std::cout << "  [game] " << line.message << "\n";
            }
        }
    }

    std::shared_ptr<platform::RecordingProductAnalytics> analytics = std::make_shared<platform::RecordingProductAnalytics>();
    ScratchFolders folders;
    engine::testing::TestEngine engine;
    std::unique_ptr<engine::RenderSystem> render;
};

TEST_F(DeroRuriSceneTest, RegistersUnderItsSceneName) {
    RegisterDeroRuriScene();
    EXPECT_TRUE(engine::SceneManager::IsRegistered("DeroRuri"));
}

TEST_F(DeroRuriSceneTest, BundledRecordingPlaysAGameToTheEndWithAWinner) {
    DeroRuriSceneSettings settings;
    settings.input.posesFile = DeroRuriScene::RecordingPath();
    settings.randomSeed = 7;
    engine.LoadScene([settings](engine::Scene& scene) { DeroRuriScene::Build(scene, settings); });
    PartyGameCore* core = engine.scenes().FindFirst<PartyGameCore>(false);
    ASSERT_NE(core, nullptr);
    size_t mostLive = 0;
    ASSERT_TRUE(RunToEnded(*core, [&] { mostLive = std::max(mostLive, engine.scenes().FindAll<FishBehaviour>(false).size()); }));
    PrintStatesAndScores();
    for (const char* state : {"Initializing", "Setup", "Playing", "Ending", "Ended"}) {
        EXPECT_TRUE(engine.log().Contains(std::string("State updated to ") + state)) << state;
    }
    EXPECT_NE(Score(0), Score(1)) << "the game has a winner";
    EXPECT_TRUE(engine.log().Contains("DeroRuri: game over"));
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, ""), 0) << "a clean run logs no error";
    EXPECT_GT(std::max(Score(0), Score(1)), 0) << "fish were slapped";
    EXPECT_LE(mostLive, 12u) << "what is spawned is removed again and never piles up";
    engine.LoadScene([](engine::Scene&) {});
    EXPECT_EQ(engine.scenes().FindAll<FishBehaviour>(false).size(), 0u) << "nothing spawned outlives its scene";
}

// Bad input: one player only, who walks across the picture and out of it; the game still ends.
TEST_F(DeroRuriSceneTest, OnePlayerWalkingAcrossStillReachesTheEnd) {
    DeroRuriSceneSettings settings;
    settings.input.posesFile =
        (std::filesystem::path(DeroRuriScene::RecordingPath()).parent_path() / "one-player-walking-across.json").string();
    settings.randomSeed = 3;
    settings.withSetupScreen = false;
    engine.LoadScene([settings](engine::Scene& scene) { DeroRuriScene::Build(scene, settings); });
    PartyGameCore* core = engine.scenes().FindFirst<PartyGameCore>(false);
    ASSERT_NE(core, nullptr);
    ASSERT_TRUE(RunToEnded(*core, [] {}));
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, ""), 0);
}

}  // namespace
}  // namespace Fizzmoor::DeroRuri
