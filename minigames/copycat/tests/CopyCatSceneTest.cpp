#include "minigames/copycat/CopyCatScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/testing/TestEngine.h"
#include "engine/time/Time.h"
#include "foundation/analytics/AnalyticsManager.h"
#include "gameruntime/core/PartyGameCore.h"
#include "gameruntime/scores/BazaarPartyScoreController.h"
#include "gameruntime/sessions/BazaarPartyGameSessionController.h"
#include "minigames/copycat/CopyCatStage.h"
#include "minigames/copycat/PhotoCapturedEffect.h"
#include "platform/analytics/IProductAnalyticsService.h"
#include "platform/analytics/RecordingProductAnalytics.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <set>
#include <unistd.h>

namespace Fizzmoor::CopyCat {
namespace {

using Fizzmoor::Common::GameState;
using Fizzmoor::Common::PartyGameCore;

constexpr double kFrame = 1.0 / 30.0;

// The whole scene, headless and rendered off screen, on its bundled recording, with the app's
// data folders in a scratch folder.
class CopyCatSceneTest : public ::testing::Test {
protected:
    CopyCatSceneTest() {
        platform::IProductAnalyticsService::SetCurrent(analytics);
        AnalyticsManager::ResetState();
        root = std::filesystem::temp_directory_path() / ("jh_copycat_" + std::to_string(::getpid()));
        setenv("JH_DATA_DIR", (root / "data").c_str(), 1);
        setenv("JH_CACHE_DIR", (root / "cache").c_str(), 1);
        engine::WindowSettings window;
        window.width = 640;
        window.height = 360;
        window.headless = true;
        render = std::make_unique<engine::RenderSystem>(test.engine(), window);
    }
    ~CopyCatSceneTest() override {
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

TEST_F(CopyCatSceneTest, RegistersUnderItsSceneName) {
    RegisterCopyCatScene();
    EXPECT_TRUE(engine::SceneManager::IsRegistered("CopyCat"));
}

TEST_F(CopyCatSceneTest, BundledRecordingPlaysAGameToTheEndWithAWinnerAndRealPolaroids) {
    CopyCatSceneSettings settings;
    settings.input.posesFile = CopyCatScene::RecordingPath();
    test.LoadScene([settings](engine::Scene& scene) { CopyCatScene::Build(scene, settings); });
    PartyGameCore* core = test.scenes().FindFirst<PartyGameCore>(false);
    ASSERT_NE(core, nullptr);
    CopyCatStage* stage = test.scenes().FindFirst<CopyCatStage>(false);
    ASSERT_NE(stage, nullptr);
    std::set<int> varied;
    bool sawBothPolaroids = false;
    bool playing = false;
    int snaps = 0;
    const bool ended = test.RunUntil(
        [&] {
            if (!playing && core->state.Value() == GameState::Playing) {
                playing = true;
                std::cout << "  play begins at " << engine::Time::realtimeSinceStartup() << " s\n";
            }
            if (stage->numberOfPolaroidCaptures != snaps) {
                snaps = stage->numberOfPolaroidCaptures;
                std::cout << "  snap " << snaps << " at " << engine::Time::realtimeSinceStartup() << " s\n";
            }
            const auto polaroids = test.scenes().FindAll<PhotoCapturedEffect>(false);
            if (polaroids.size() == 2) sawBothPolaroids = true;
            for (PhotoCapturedEffect* polaroid : polaroids) {
                // A real photo: the camera picture with the players, not one flat colour.
                const auto& picture = polaroid->picture();
                if (!picture) continue;
                for (int y = 10; y < picture->height(); y += 37)
                    for (int x = 10; x < picture->width(); x += 29) {
                        const engine::Color c = picture->GetPixel(x, y);
                        varied.insert(static_cast<int>(c.r * 8) * 100 + static_cast<int>(c.g * 8) * 10 + static_cast<int>(c.b * 8));
                    }
            }
            return core->state.Value() == GameState::Ended;
        },
        30 * 90, kFrame);
    for (const auto& line : test.log().Lines()) {
        if (line.message.find("State updated to ") != std::string::npos || line.message.find("CopyCat") != std::string::npos ||
            line.level >= engine::LogLevel::Warning) {
            std::cout << "  [game] " << line.message << "\n";
        }
    }
    ASSERT_TRUE(ended);
    EXPECT_TRUE(sawBothPolaroids);
    EXPECT_GT(varied.size(), 2u) << "the polaroids show the captured scene";
    EXPECT_NE(Score(0), Score(1)) << "the game has a winner";
    EXPECT_GT(Score(0), Score(1)) << "the player who copies wins";
    EXPECT_EQ(test.log().Count(engine::LogLevel::Error, ""), 0) << "a clean run logs no error";
    test.LoadScene([](engine::Scene&) {});
    EXPECT_TRUE(test.scenes().FindAll<PhotoCapturedEffect>(false).empty());
}

}  // namespace
}  // namespace Fizzmoor::CopyCat
