/*
 * Plays the complete scene from its bundled recording until the core reports Ended, looking at the
 * running game after each step instead of steering it. The polling callback notes when play
 * begins, when photos are taken and which polaroids are up, and samples each new picture once.
 * What it gathers in the local sets and counters is judged after the run, together with the scores
 * and the log.
 */
#include "minigames/copycat/CopyCatScene.h"

#include "engine/core/SceneManager.h"
#include "engine/render/Texture.h"
#include "engine/time/Time.h"
#include "gameruntime/core/PartyGameCore.h"
#include "gameruntime/core/RecordedPlayersPicture.h"
#include "minigames/common/testing/MiniGameSceneTest.h"
#include "minigames/copycat/CopyCatStage.h"
#include "minigames/copycat/PhotoCapturedEffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <map>
#include <set>

namespace Fizzmoor::CopyCat {
namespace {

using Fizzmoor::Common::GameState;
using Fizzmoor::Common::PartyGameCore;

// The run below may take 30 * 90 = 2700 of these steps, which is 90 simulated seconds.
constexpr double kCopyCatSceneFrame = 1.0 / 30.0;

// Compares channel by channel with a tolerance of 0.08, about 20 of 255 steps, so slight changes
// from drawing and scaling still count as the same colour.
bool Near(const engine::Color& a, const engine::Color& b) {
    return std::fabs(a.r - b.r) < 0.08f && std::fabs(a.g - b.g) < 0.08f && std::fabs(a.b - b.b) < 0.08f;
}

// The whole scene, headless and rendered off screen, on its bundled recording.
class CopyCatSceneTest : public Common::testing::MiniGameSceneTest {
protected:
    // Rendering has to be on for this test, because the photos are taken from the rendered
    // picture.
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
    std::set<const engine::Texture*> judged;
    // Samples of each polaroid's player near each player's colour.
    std::map<std::pair<int, int>, int> colourSamples;
    int hintCardSamples = 0;
    bool sawBothPolaroids = false;
    bool playing = false;
    int snaps = 0;
    const bool ended = engine.RunUntil(
        [&] {
            if (!playing && core->state.Value() == GameState::Playing) {
                playing = true;
                std::cout << "  play begins at " << engine::Time::realtimeSinceStartup() << " s\n";
            }
            // The stage only exposes a running count, so a new photo is noticed by its change
            // between two polls.
            if (stage->numberOfPolaroidCaptures != snaps) {
                snaps = stage->numberOfPolaroidCaptures;
                std::cout << "  snap " << snaps << " at " << engine::Time::realtimeSinceStartup() << " s\n";
            }
            const auto polaroids = engine.scenes().FindAll<PhotoCapturedEffect>(false);
            // Kept once seen: player two's polaroid appears later than player one's, and both are
            // gone again after the verdict.
            if (polaroids.size() == 2) sawBothPolaroids = true;
            for (PhotoCapturedEffect* polaroid : polaroids) {
                // A real photo: the camera picture with the players, not one flat colour.
                const auto& picture = polaroid->picture();
                // A polaroid stays up for many steps. The texture's address marks it as seen, so
                // its pixels are counted on one step only, and a polaroid without a picture yet is
                // tried again on the next.
                if (!picture || !judged.insert(picture.get()).second) continue;
                const int player = picture->name() == "polaroid 1" ? 0 : 1;
                int samples = 0;
                // A coarse grid is enough and keeps the run quick: a picture of 640 x 720 gives 20
                // rows of 22 samples, 440 in all.
                for (int y = 10; y < picture->height(); y += 37)
                    for (int x = 10; x < picture->width(); x += 29) {
                        const engine::Color c = picture->GetPixel(x, y);
                        // Packs each channel, cut to a step from 0 to 8, into one decimal digit,
                        // so near shades fall together: (1, 0.5, 0) becomes 840.
                        varied.insert(static_cast<int>(c.r * 8) * 100 + static_cast<int>(c.g * 8) * 10 + static_cast<int>(c.b * 8));
                        ++samples;
                        for (int p = 0; p < 2; ++p)
                            if (Near(c, Common::RecordedPlayersPicture::PlayerColor(p))) ++colourSamples[std::pair{player, p}];
                        if (Near(c, engine::Color::FromBytes(255, 243, 214))) ++hintCardSamples;
                    }
                // A polaroid's half holds its own player, drawn from the recording in its colour.
                const int own = colourSamples[std::pair{player, player}];
                const int other = colourSamples[std::pair{player, 1 - player}];
                // The colour counts run on through the game, while samples starts at 0 for each
                // picture. For a player's first picture of 440 samples, 9 in the own colour pass
                // (450 > 440) and 8 do not (400).
                EXPECT_GT(own * 50, samples) << picture->name();
                EXPECT_GT(own, other) << picture->name();
            }
            return core->state.Value() == GameState::Ended;
        },
        30 * 90, kCopyCatSceneFrame);
    // Printed before the assertion, so a run that hits the time limit still shows how far it came.
    PrintStatesAndScores();
    ASSERT_TRUE(ended);
    EXPECT_TRUE(sawBothPolaroids);
    EXPECT_GT(varied.size(), 2u) << "the polaroids show the captured scene";
    EXPECT_EQ(judged.size(), static_cast<std::size_t>(2 * snaps)) << "every round's two polaroids were looked at";
    EXPECT_EQ(hintCardSamples, 0) << "the photos leave the hint card out";
    EXPECT_NE(Score(0), Score(1)) << "the game has a winner";
    EXPECT_GT(Score(0), Score(1)) << "the player who copies wins";
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, ""), 0) << "a clean run logs no error";
    // Replacing the scene must take the polaroids with it. The scores are read before this, while
    // the game's objects still exist.
    engine.LoadScene([](engine::Scene&) {});
    EXPECT_TRUE(engine.scenes().FindAll<PhotoCapturedEffect>(false).empty());
}

}  // namespace
}  // namespace Fizzmoor::CopyCat
