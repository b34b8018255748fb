#include "minigames/copycat/CopyCatScene.h"

#include "engine/core/SceneManager.h"
#include "engine/render/Texture.h"
#include "engine/time/Time.h"
#include "gameruntime/core/PartyGameCore.h"
#include "minigames/common/testing/MiniGameSceneTest.h"
#include "minigames/copycat/CopyCatStage.h"
#include "minigames/copycat/PhotoCapturedEffect.h"

#include <gtest/gtest.h>

#include <iostream>
#include <set>

namespace Fizzmoor::CopyCat {
namespace {

using Fizzmoor::Common::GameState;
using Fizzmoor::Common::PartyGameCore;

constexpr double kCopyCatSceneFrame = 1.0 / 30.0;

// The whole scene, headless and rendered off screen, on its bundled recording.
class CopyCatSceneTest : public Common::testing::MiniGameSceneTest {
protected:
    CopyCatSceneTest() : MiniGameSceneTest("CopyCat") { Render(640, 360); }
};

TEST_F(CopyCatSceneTest, RegistersUnderItsSceneName) {
    RegisterCopyCatScene();
    EXPECT_TRUE(engine::SceneManager::IsRegistered("CopyCat"));
}

TEST_F(CopyCatSceneTest, BundledRecordingPlaysAGameToTheEndWithAWinnerAndRealPolaroids) {
    CopyCatSceneSettings settings;
    settings.input.posesFile = CopyCatScene::RecordingPath();
    PartyGameCore* core = &Load(&CopyCatScene::Build, settings);
    CopyCatStage* stage = engine.scenes().FindFirst<CopyCatStage>(false);
    ASSERT_NE(stage, nullptr);
    std::set<int> varied;
    bool sawBothPolaroids = false;
    bool playing = false;
    int snaps = 0;
    const bool ended = engine.RunUntil(
        [&] {
            if (!playing && core->state.Value() == GameState::Playing) {
                playing = true;
                std::cout << "  play begins at " << engine::Time::realtimeSinceStartup() << " s\n";
            }
            if (stage->numberOfPolaroidCaptures != snaps) {
                snaps = stage->numberOfPolaroidCaptures;
                std::cout << "  snap " << snaps << " at " << engine::Time::realtimeSinceStartup() << " s\n";
            }
            const auto polaroids = engine.scenes().FindAll<PhotoCapturedEffect>(false);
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
        30 * 90, kCopyCatSceneFrame);
    PrintStatesAndScores();
    ASSERT_TRUE(ended);
    EXPECT_TRUE(sawBothPolaroids);
    EXPECT_GT(varied.size(), 2u) << "the polaroids show the captured scene";
    EXPECT_NE(Score(0), Score(1)) << "the game has a winner";
    EXPECT_GT(Score(0), Score(1)) << "the player who copies wins";
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, ""), 0) << "a clean run logs no error";
    engine.LoadScene([](engine::Scene&) {});
    EXPECT_TRUE(engine.scenes().FindAll<PhotoCapturedEffect>(false).empty());
}

}  // namespace
}  // namespace Fizzmoor::CopyCat
