/*
 * Checks how the game rule reacts to the game state: the delayed setup overlay, the start and end
 * of both spawners, the single end thumbnail and the delayed end after time is up. The fixture
 * builds a small scene with a core, a recording capturer, an overlay, the rule and two spawners.
 * Each test then writes core->state or calls HandleTimesUp, and runs a counted number of fixed
 * frames so that the delays can be bracketed closely.
 */
#include "minigames/rurerorazov/HolePatcherGameRule.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/testing/TestEngine.h"
#include "gameruntime/core/PartyGameCore.h"
#include "media/testing/RecordingThumbnailCapturer.h"
#include "minigames/rurerorazov/MudTarget.h"
#include "minigames/rurerorazov/QuadrantSpawnManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace Fizzmoor::PortholePatch {
namespace {

using Fizzmoor::Common::GameState;
using Fizzmoor::Common::PartyGameCore;

// 0.02 s per frame, so 50 frames make one second in the counts below.
constexpr double kHolePatcherGameRuleFrame = 1.0 / 50.0;

class HolePatcherGameRuleTest : public ::testing::Test {
protected:
    // Everything is wired before the first frame runs, as the rule needs its config, core, overlay
    // and spawners by then.
    HolePatcherGameRuleTest() {
        engine.LoadScene([&](engine::Scene& scene) {
            core = &scene.CreateGameObject("Core").AddComponent<PartyGameCore>();
            auto activity = std::make_shared<ActivityBase>();
            activity->id = Fizzmoor::Common::GameId::HolePatcher;
            // No time limit, so the game does not end by the clock and only the tests move it on.
            activity->enableTimeLimit = false;
            core->activity = activity;
            capturer = &scene.CreateGameObject("Capturer").AddComponent<Fizzmoor::Common::RecordingThumbnailCapturer>();
            core->thumbnailCapturer = capturer;
            auto config = std::make_shared<HolePatcherGameConfig>();
            // The barest splat that can be spawned: no missile, sound, animator or completion
            // triggers.
            config->mudTargetTemplates = {engine::Prefab{"Splat", [](engine::GameObject& root) {
                root.AddComponent<engine::CircleCollider2D>().SetIsTrigger(true);
                root.AddComponent<MudTarget>();
            }}};
            overlay = &scene.CreateGameObject("Overlay");
            overlay->SetActive(false);
            rule = &scene.CreateGameObject("Rule").AddComponent<HolePatcherGameRule>();
            rule->config = config;
            rule->gameCore = core;
            rule->setupOverlay = overlay;
            for (int player = 0; player < 2; ++player) {
                auto& spawner = scene.CreateGameObject("Spawner").AddComponent<QuadrantSpawnManager>();
                spawner.config = config;
                spawner.playerIndex = player;
                rule->playerSpawnManagers.emplace_back(&spawner);
            }
        });
        // Lets the new components start before a test writes a state.
        engine.RunFrames(1, kHolePatcherGameRuleFrame);
    }

    // Counts only raw captures at 720p; a capture of another kind or size does not disturb the
    // result.
    int Raw720Requests() const {
        int n = 0;
        for (const auto& capture : capturer->captures) {
            if (capture.kind == Fizzmoor::Common::RecordingThumbnailCapturer::CaptureKind::Raw &&
                capture.size == Fizzmoor::Common::SceneCapturer::Size::P720)
                ++n;
        }
        return n;
    }

    // Searches the scene instead of reading the spawners' liveTargets, because those lists keep
    // their entries after the splats are destroyed.
    int Splats() { return static_cast<int>(engine.scenes().FindAll<MudTarget>(false).size()); }

    engine::testing::TestEngine engine;
    PartyGameCore* core = nullptr;
    Fizzmoor::Common::RecordingThumbnailCapturer* capturer = nullptr;
    engine::GameObject* overlay = nullptr;
    HolePatcherGameRule* rule = nullptr;
};

TEST_F(HolePatcherGameRuleTest, TheSetupOverlayAppearsFourSecondsIntoTheSetup) {
    core->state = GameState::Setup;
    // 195 frames are 3.9 s and the next 10 lead to 4.1 s, so the overlay has to appear between the
    // two, around the four-second mark.
    engine.RunFrames(195, kHolePatcherGameRuleFrame);
    EXPECT_FALSE(overlay->activeSelf());
    engine.RunFrames(10, kHolePatcherGameRuleFrame);
    EXPECT_TRUE(overlay->activeSelf());
}

TEST_F(HolePatcherGameRuleTest, PlayStartsBothSpawnersAndTheEndRemovesTheSplatsWithOneThumbnail) {
    EXPECT_EQ(Splats(), 0);
    core->state = GameState::Playing;
    engine.RunFrames(2, kHolePatcherGameRuleFrame);
    EXPECT_EQ(Splats(), 2) << "one splat per player at once";
    for (const auto& spawner : rule->playerSpawnManagers) EXPECT_TRUE(spawner->gameStartTime.has_value());
    core->state = GameState::Ending;
    engine.RunFrames(1, kHolePatcherGameRuleFrame);
    EXPECT_EQ(Splats(), 0);
    EXPECT_EQ(Raw720Requests(), 1);
    // Writing the same state again must not take a second thumbnail.
    core->state = GameState::Ending;
    engine.RunFrames(1, kHolePatcherGameRuleFrame);
    EXPECT_EQ(Raw720Requests(), 1) << "once per game";
}

TEST_F(HolePatcherGameRuleTest, AnEndDuringTheSetupCancelsThePendingOverlay) {
    core->state = GameState::Setup;
    // The end comes after 1 s, with the overlay still pending. The 200 frames that follow reach 5
    // s after the setup began, well past the moment it would have appeared.
    engine.RunFrames(50, kHolePatcherGameRuleFrame);
    core->state = GameState::Ending;
    engine.RunFrames(200, kHolePatcherGameRuleFrame);
    EXPECT_FALSE(overlay->activeSelf());
}

TEST_F(HolePatcherGameRuleTest, TimesUpEndsTheGameHalfASecondLater) {
    core->state = GameState::Playing;
    engine.RunFrames(1, kHolePatcherGameRuleFrame);
    rule->HandleTimesUp();
    // 24 frames are 0.48 s, just short of the delay; two more make 0.52 s, just past it.
    engine.RunFrames(24, kHolePatcherGameRuleFrame);
    EXPECT_EQ(core->state.Value(), GameState::Playing);
    engine.RunFrames(2, kHolePatcherGameRuleFrame);
    EXPECT_EQ(core->state.Value(), GameState::Ending);
}

TEST_F(HolePatcherGameRuleTest, TimesUpAfterTheEndChangesNothing) {
    for (GameState end : {GameState::Ending, GameState::Ended}) {
        std::vector<GameState> seen;
        core->state = end;
        // Subscribing reports the current value at once, which accounts for the single Ending
        // expected in the first case and none in the second.
        auto subscription = core->state.Subscribe([&](const GameState& s) { seen.push_back(s); });
        rule->HandleTimesUp();
        // 0.8 s, longer than the half-second delay, so a wrongly scheduled end would show up.
        engine.RunFrames(40, kHolePatcherGameRuleFrame);
        // The callback refers to `seen`, which dies with this pass of the loop; the state written
        // in the next pass would otherwise reach a dead vector.
        subscription.Dispose();
        EXPECT_EQ(std::count(seen.begin(), seen.end(), GameState::Ending), end == GameState::Ending ? 1 : 0)
            << "no second Ending is written";
    }
}

}  // namespace
}  // namespace Fizzmoor::PortholePatch
