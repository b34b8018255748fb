/*
 * Drives a score HUD in a test scene and counts the thumbnail requests that an activity publishes
 * in response. The scene is loaded first, because the activity's setup has to find the HUD; the
 * counter subscribes before that setup, and score changes begin after it. Requests come some
 * frames after a change, so frames are run before the count is read.
 */
#include "engine/core/GameObject.h"
#include "engine/testing/TestEngine.h"
#include "foundation/analytics/ActivityBase.h"
#include "gameruntime/ui/ScoreController.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Fizzmoor::Common {
namespace {

using Timing = ActivityBase::ThumbnailCaptureTiming;

// The one-score HUD is the score source of the definition's thumbnail timing: its signed changes
// request a thumbnail two frames later when the sign's flag is set.
TEST(ScoreControllerThumbnailTest, TheThumbnailTimingFindsTheHudAndFollowsItsDeltas) {
    struct Case {
        const char* name;
        Timing timing;
        int delta;
        int requests;
    };
    const Case cases[] = {
        {"a gain with PositiveScore", Timing::PositiveScore, 10, 1},
        {"a loss with PositiveScore only", Timing::PositiveScore, -10, 0},
        {"a loss with NegativeScore", Timing::NegativeScore, -10, 1},
        {"health flags ignore the score", Timing::GainHealth | Timing::LoseHealth, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::testing::TestEngine test;
        ScoreController* hud = nullptr;
        test.LoadScene([&](engine::Scene& scene) {
            hud = &scene.CreateGameObject("Score").AddComponent<ScoreController>();
        });
        ASSERT_EQ(hud->thumbnailTimingKind(), ActivityBase::ThumbnailTimingSource::Kind::Score);

        ActivityBase activity;
        activity.thumbnailCaptureTiming = c.timing;
        int requests = 0;
        activity.doThumbnailCapture->Subscribe([&](const ActivityBase::Unit&) { ++requests; });
        activity.SetupThumbnailCaptureTiming();

        hud->UpdateScore(c.delta);
        // Three frames cover the two-frame wait, so a count of 0 means that no request was made,
        // not that one is still pending.
        test.RunFrames(3);
        EXPECT_EQ(requests, c.requests);
        EXPECT_EQ(hud->score, c.delta);
    }
}

TEST(ScoreControllerThumbnailTest, OneRequestPerCooldown) {
    engine::testing::TestEngine test;
    ScoreController* hud = nullptr;
    test.LoadScene([&](engine::Scene& scene) { hud = &scene.CreateGameObject("Score").AddComponent<ScoreController>(); });
    ActivityBase activity;
    activity.captureCooldown = 5.0f;
    int requests = 0;
    activity.doThumbnailCapture->Subscribe([&](const ActivityBase::Unit&) { ++requests; });
    // The timing flags keep their default here, which has to accept gains for a request to arrive.
    activity.SetupThumbnailCaptureTiming();

    // At 0.25 s a frame, 8 frames put the second change at 2 s, inside the 5 s cooldown. Another
    // 16 bring the clock to 6 s, past it, so the third change gives the second request.
    hud->UpdateScore(1);
    test.RunFrames(8, 0.25);
    hud->UpdateScore(1);
    test.RunFrames(16, 0.25);
    EXPECT_EQ(requests, 1) << "a change inside the cooldown is dropped";
    hud->UpdateScore(1);
    test.RunFrames(3, 0.25);
    EXPECT_EQ(requests, 2) << "the next change after the cooldown counts again";
}

}  // namespace
}  // namespace Fizzmoor::Common
