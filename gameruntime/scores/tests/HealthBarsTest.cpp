/*
 * Runs a health bar, its colour stages and a destructible object in small test scenes where time
 * moves only when the test runs frames. The bar tests share a fixture that wires an image and a
 * text to one controller; a test then feeds in lives or a fraction and compares the target fill
 * with the fill shown after some frames. The destructible tests start a coroutine that waits for
 * the destruction and raises a flag, so the flag tells when the wait ended.
 */
#include "engine/core/GameObject.h"
#include "engine/testing/TestEngine.h"
#include "gameruntime/scores/Destructible.h"
#include "engine/anim/Feedback.h"
#include "gameruntime/scores/HealthBarColorStage.h"
#include "gameruntime/scores/HealthBarController.h"

#include <gtest/gtest.h>

#include <limits>

namespace Fizzmoor::Common {
namespace {

class HealthBarsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.LoadScene([this](engine::Scene& scene) {
            engine::GameObject& object = scene.CreateGameObject("HealthBar");
            bar = &object.AddComponent<HealthBarController>();
            bar->progressBar = &scene.CreateGameObject("Bar", &object).AddComponent<engine::ui::Image>();
            bar->progressText = &scene.CreateGameObject("Text", &object).AddComponent<engine::ui::Text>();
            bar->progressText->SetText("placeholder");
        });
        // The controller empties the placeholder text when it starts, so one frame has to pass
        // before a test looks at the text.
        engine.RunFrames(1, 0.1);
    }

    engine::testing::TestEngine engine;
    HealthBarController* bar = nullptr;
};

TEST_F(HealthBarsTest, LivesShowAsNumberAndAnimatedFill) {
    EXPECT_EQ(bar->progressText->text(), "") << "emptied at start";
    LivesScore lives(0, false, 5);
    lives.SetValue(2);
    bar->UpdateProgress(lives);
    EXPECT_EQ(bar->progressText->text(), "2");
    // Two of five lives give 2 / 5 = 0.4. The target changes at once, while the fill shown needs
    // frames to get there.
    EXPECT_FLOAT_EQ(bar->targetFill(), 0.4f);
    engine.RunFrames(1, 0.1);
    EXPECT_GT(bar->progressBar->fillAmount(), 0.4f) << "moving towards the target";
    // The first 0.1 s frame leaves the fill above 0.4; after four frames, 0.4 s in all, it has to
    // rest exactly on the target.
    engine.RunFrames(3, 0.1);
    EXPECT_FLOAT_EQ(bar->progressBar->fillAmount(), 0.4f);
    bar->UpdateProgress01(3.0f);
    EXPECT_FLOAT_EQ(bar->targetFill(), 1.0f) << "clamped";
}

// Bad input: a health fraction that is not a number.
TEST_F(HealthBarsTest, ANaNHealthIsLoggedAndShownAsEmpty) {
    bar->UpdateProgress01(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(bar->targetFill(), 0.0f);
    EXPECT_TRUE(engine.log().Contains("health that is not a number"));
    LivesScore none(0, false, 0);
    bar->UpdateProgress(none);
    EXPECT_FLOAT_EQ(bar->targetFill(), 0.0f) << "no lives at all is an empty bar, not a division by zero";
}

TEST(HealthBarColorStageTest, StagesOrderByThreshold) {
    const HealthBarColorStage zero{0.0f, nullptr}, low{0.25f, nullptr}, high{0.75f, nullptr};
    // A threshold of zero gives 0 even against 0.75, so a result of 0 does not mean that two
    // thresholds are equal.
    EXPECT_EQ(zero.CompareTo(high), 0);
    EXPECT_EQ(high.CompareTo(low), 1);
    EXPECT_EQ(low.CompareTo(high), -1);
    EXPECT_EQ(low.CompareTo(low), -1) << "equal thresholds compare as lower";
}

TEST(DestructibleTest, WithoutEffectsSignalDestroyCompletesAtOnce) {
    engine::testing::TestEngine engine;
    Destructible* target = nullptr;
    engine.LoadScene([&](engine::Scene& scene) { target = &scene.CreateGameObject("Block").AddComponent<Destructible>(); });
    bool done = false;
    // The pointer and the flag are parameters and not captures: parameters live in the coroutine's
    // frame, while captures would die with the temporary lambda at the end of this statement.
    [](Destructible* d, bool& flag) -> engine::Task<void> {
        co_await d->SignalDestroy();
        flag = true;
    }(target, done).Forget("test");
    EXPECT_TRUE(done);
}

// A step that holds its sequence for a while.
class HoldStep : public engine::Feedback {
public:
    float FeedbackDuration() const override { return 0.5f; }
    void CustomPlayFeedback(const glm::vec3&, float) override { ++plays; }
    int plays = 0;
};

TEST(DestructibleTest, SignalDestroyWaitsForItsEffectAndTheSceneTearsDownCleanly) {
    engine::testing::TestEngine engine;
    Destructible* target = nullptr;
    HoldStep* step = nullptr;
    engine.LoadScene([&](engine::Scene& scene) {
        engine::GameObject& block = scene.CreateGameObject("Block");
        auto& player = block.AddComponent<engine::FeedbackPlayer>();
        step = &player.AddFeedback<HoldStep>();
        target = &block.AddComponent<Destructible>();
        target->onDestroy = &player;
    });
    engine.RunFrames(1, 0.1);
    bool done = false;
    [](Destructible* d, bool& flag) -> engine::Task<void> {
        co_await d->SignalDestroy();
        flag = true;
    }(target, done).Forget("test");
    // No frame has run since the call, so the effect must start inside SignalDestroy before the
    // coroutine first suspends.
    EXPECT_EQ(step->plays, 1);
    // Three frames make 0.3 s, short of the step's 0.5 s; the five that follow reach 0.8 s and let
    // the wait finish.
    engine.RunFrames(3, 0.1);
    EXPECT_FALSE(done);
    engine.RunFrames(5, 0.1);
    EXPECT_TRUE(done);
}

}  // namespace
}  // namespace Fizzmoor::Common
