#include "minigames/copywars/CopyWarsScene.h"

#include "engine/core/SceneManager.h"
#include "engine/render/RenderSystem.h"
#include "engine/testing/TestEngine.h"
#include "foundation/analytics/AnalyticsManager.h"
#include "gameruntime/core/PartyGameCore.h"
#include "gameruntime/scores/BazaarPartyScoreController.h"
#include "gameruntime/sessions/BazaarPartyGameSessionController.h"
#include "minigames/copywars/CopyWarsGameDriver.h"
#include "platform/analytics/IProductAnalyticsService.h"
#include "platform/analytics/RecordingProductAnalytics.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <unistd.h>

namespace Fizzmoor::CopyWars {
namespace {

using Fizzmoor::Common::GameState;
using Fizzmoor::Common::PartyGameCore;

constexpr double kFrame = 1.0 / 30.0;

// The whole scene, headless and rendered off screen, on its bundled recording, with the app's
// data folders in a scratch folder.
class CopyWarsSceneTest : public ::testing::Test {
protected:
    CopyWarsSceneTest() {
        platform::IProductAnalyticsService::SetCurrent(analytics);
        AnalyticsManager::ResetState();
        root = std::filesystem::temp_directory_path() / ("jh_copywars_" + std::to_string(::getpid()));
        setenv("JH_DATA_DIR", (root / "data").c_str(), 1);
        setenv("JH_CACHE_DIR", (root / "cache").c_str(), 1);
        engine::WindowSettings window;
        window.width = 640;
        window.height = 360;
        window.headless = true;
        render = std::make_unique<engine::RenderSystem>(test.engine(), window);
    }
    ~CopyWarsSceneTest() override {
        render.reset();
        AnalyticsManager::ResetState();
        platform::IProductAnalyticsService::SetCurrent(nullptr);
        std::filesystem::remove_all(root);
    }
    int Score(int side) {
        auto* session = test.scenes().FindFirst<Fizzmoor::Common::BazaarPartyGameSessionController>(false);
        return session->GetScoreController(side)->score();
    }

    std::shared_ptr<platform::RecordingProductAnalytics> analytics = std::make_shared<platform::RecordingProductAnalytics>();
    std::filesystem::path root;
    engine::testing::TestEngine test;
    std::unique_ptr<engine::RenderSystem> render;
};

TEST_F(CopyWarsSceneTest, RegistersUnderItsSceneName) {
    RegisterCopyWarsScene();
    EXPECT_TRUE(engine::SceneManager::IsRegistered("CopyWars"));
}

TEST_F(CopyWarsSceneTest, BundledRecordingPlaysAGameToTheEndWithAWinner) {
    CopyWarsSceneSettings settings;
    settings.input.posesFile = CopyWarsScene::RecordingPath();
    test.LoadScene([settings](engine::Scene& scene) { CopyWarsScene::Build(scene, settings); });
    PartyGameCore* core = test.scenes().FindFirst<PartyGameCore>(true);
    CopyWarsGameDriver* driver = test.scenes().FindFirst<CopyWarsGameDriver>(true);
    ASSERT_NE(core, nullptr);
    ASSERT_NE(driver, nullptr);
    bool roundBeforePlay = false;
    const bool ended = test.RunUntil(
        [&] {
            if (core->state.Value() == GameState::Setup && driver->gameState == CopyWarsGameDriver::GameState::Matching)
                roundBeforePlay = true;
            return core->state.Value() == GameState::Ended;
        },
        30 * 90, kFrame);
    for (const auto& line : test.log().Lines()) {
        if (line.message.find("State updated to ") != std::string::npos || line.message.find("CopyWars") != std::string::npos ||
            line.level >= engine::LogLevel::Warning) {
            std::cout << "  [game] " << line.message << "\n";
        }
    }
    ASSERT_TRUE(ended);
    EXPECT_FALSE(roundBeforePlay) << "no round runs during the setup";
    EXPECT_TRUE(test.log().Contains("CopyWarsGameDriver: round over"));
    EXPECT_GT(Score(0), Score(1)) << "the player who copies wins";
    EXPECT_EQ(test.log().Count(engine::LogLevel::Error, ""), 0) << "a clean run logs no error";
}

}  // namespace
}  // namespace Fizzmoor::CopyWars
