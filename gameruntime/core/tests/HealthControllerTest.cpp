/*
 * Tests how hearts follow the health value and how reaching zero ends the game. SetUp builds a
 * small scene around a real ARGameCore; the tests set its state by hand, change the health and
 * step quarter-second frames to see what happens at once and what waits for a delay. Heart
 * visibility is checked in two ways: by the active flag of the heart objects and by the "Show"
 * bool of their animators, which Shown collects.
 */
#include "gameruntime/core/HealthController.h"

#include "engine/anim/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "engine/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <vector>

namespace Fizzmoor::Common {
namespace {

using State = ARGameCore::GameState;

// Three hearts, each with an animator that has the "Show" bool, a core held in Playing by hand,
// the music and game-over objects; quarter-second frames.
class HealthControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One controller serves all three animators, yet each animator keeps its own value of the
        // bool. It starts as true, so a heart counts as shown until it is hidden.
        auto controller = engine::AnimatorController::Create(
            "Heart", {{HealthController::kShowParameter, engine::AnimatorControllerParameterType::Bool, 0.0f, 0, true}}, {},
            {{"Idle", "", 1.0f, ""}}, {}, "Idle");
        engine.LoadScene([&](engine::Scene& scene) {
            core = &scene.CreateGameObject(ARGameCore::kObjectName).AddComponent<ARGameCore>();
            // Gives no best score, so the core needs no backend.
            core->bestScoreQuery = [](std::string) -> engine::Task<std::optional<float>> { co_return std::nullopt; };
            health = &scene.CreateGameObject("Hearts").AddComponent<HealthController>();
            health->gameCore = core;
            for (int i = 0; i < 3; ++i) {
                engine::GameObject& heart = scene.CreateGameObject("Heart", &health->gameObject());
                engine::GameObject& picture = scene.CreateGameObject("Picture", &heart);
                picture.AddComponent<engine::Animator>().SetController(controller);
                // The heart is switched off after its picture is in place, so the animator sits
                // below an inactive object and the health controller has to find it there.
                heart.SetActive(false);
                health->hearts.emplace_back(&heart);
            }
            bgm = &scene.CreateGameObject("Music");
            over = &scene.CreateGameObject("GameOver");
            over->SetActive(false);
            health->bgm = bgm;
            health->gameOver = over;
        });
        // Gives the components their first frame; the tests rely on health and heartAnimators
        // being filled after it.
        engine.RunFrames(1, 0.25);
    }

    // In the order of the hearts, so the first entry is the heart that is lost last.
    std::vector<bool> Shown() const {
        std::vector<bool> out;
        for (const auto& animator : health->heartAnimators) out.push_back(animator->GetBool(HealthController::kShowParameter));
        return out;
    }

    // Has the name of the namespace, which still works: before "::" only namespaces and types are
    // looked up, so engine::Scene isn't taken for this member. It owns the scene that the pointers
    // below lead into.
    engine::testing::TestEngine engine;
    ARGameCore* core = nullptr;
    HealthController* health = nullptr;
    engine::GameObject* bgm = nullptr;
    engine::GameObject* over = nullptr;
};

TEST_F(HealthControllerTest, HeartsComeOnOneByOneWhenPlayStarts) {
    EXPECT_EQ(health->health, 3);
    ASSERT_EQ(health->heartAnimators.size(), 3u);
    // Set before Playing, as the state change itself starts the sequence. At 0.25 s a frame, each
    // further heart takes two frames.
    health->enableInterval = 0.5f;
    core->state = State::Playing;
    auto on = [&] {
        int count = 0;
        for (const auto& heart : health->hearts) count += heart->activeSelf() ? 1 : 0;
        return count;
    };
    // The first heart comes on within the assignment above, before a frame has run.
    EXPECT_EQ(on(), 1);
    engine.RunFrames(2, 0.25);
    EXPECT_EQ(on(), 2);
    engine.RunFrames(2, 0.25);
    EXPECT_EQ(on(), 3);
}

TEST_F(HealthControllerTest, SetHealthStepsOneHeartAtATimeAndClamps) {
    // From 3 to 1 hides heart 3 and then heart 2. The log counts hearts from 1, while Shown counts
    // from 0.
    health->SetHealth(1);
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(engine.log().Contains("Hiding heart: 3"));
    EXPECT_TRUE(engine.log().Contains("Hiding heart: 2"));
    health->SetHealth(9);
    EXPECT_EQ(health->health, 3) << "clamped to the hearts";
    EXPECT_TRUE(engine.log().Contains("Showing heart: 3"));
    EXPECT_EQ(health->UpdateHealth(-1), 2);
    EXPECT_TRUE(engine.log().Contains("Set health to 2"));
    // Two hearts are left, so nothing has started the end of the game.
    EXPECT_FALSE(health->endGameTriggered);
}

TEST_F(HealthControllerTest, RunningOutEndsTheGameOnceAfterTheDelay) {
    core->state = State::Playing;
    std::vector<int> deltas;
    health->onHealthUpdated.Subscribe([&](const int32_t& delta) { deltas.push_back(delta); });
    health->UpdateHealth(-8);  // below zero: every heart goes
    // Listeners get the delta as it was asked for, -8, not the -3 that the clamped health really
    // moved.
    EXPECT_EQ(deltas, (std::vector<int>{-8}));
    // A second call at zero is clamped again and must not restart the delay or end the game twice.
    health->SetHealth(-5);
    EXPECT_EQ(health->health, 0);
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(health->endGameTriggered);
    EXPECT_FALSE(bgm->activeSelf()) << "the music stops at once";
    // 11 frames are 2.75 s and the twelfth makes 3 s, so the default delay is pinned to that last
    // step.
    engine.RunFrames(11, 0.25);
    EXPECT_EQ(core->state.Value(), State::Playing) << "not before endGameDelay";
    engine.RunFrames(1, 0.25);
    EXPECT_EQ(core->state.Value(), State::Ending);
    EXPECT_FALSE(over->activeSelf());
    // One frame of 250 ms is enough to pass the 200 ms wait.
    engine.RunFrames(1, 0.25);
    EXPECT_TRUE(over->activeSelf()) << "200 ms after Ending";
    // Both calls write their line, even though the second left the health at 0.
    EXPECT_EQ(engine.log().Count("Set health to"), 2);
}

TEST_F(HealthControllerTest, ANegativeDelayNeverEndsTheGame) {
    core->state = State::Playing;
    health->endGameDelay = -1.0f;
    health->SetHealth(0);
    // 10 s, well past the 3 s after which the default delay would have ended the game.
    engine.RunFrames(40, 0.25);
    EXPECT_EQ(core->state.Value(), State::Playing);
    EXPECT_FALSE(health->endGameTriggered);
}

}  // namespace
}  // namespace Fizzmoor::Common
