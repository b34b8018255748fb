/*
 * Drives a real button and a real tween through simulated frames, and checks the showing flag and
 * the faded level after counted stretches of time. The fixture builds the scene and lets the
 * button start; the tests then toggle it and run enough frames to pass the fade or the auto-hide
 * interval.
 */
#include "gameruntime/ui/EndGameButton.h"

#include "engine/anim/Tweens.h"
#include "engine/core/GameObject.h"
#include "engine/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <memory>

namespace Fizzmoor::Common {
namespace {

// A button whose "fadeButton" tween moves a level from 0 to 1 over 0.5 s; quarter-second frames.
class EndGameButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.LoadScene([this](engine::Scene& scene) {
            engine::GameObject& object = scene.CreateGameObject("EndGameButton");
            button = &object.AddComponent<EndGameButton>();
            auto fade = engine::Tweens::Fade(
                &object, [this] { return *level; }, [this](float value) { *level = value; }, 1.0f, 0.5f);
            fade->SetId(EndGameButton::kFadeId);
            // The tween must survive its first completion, since hiding plays it backward.
            fade->SetAutoKill(false);
            fade->Pause();
        });
        // This frame lets the button start, which deactivates its object, so the next line
        // activates it again.
        engine.RunFrames(1, 0.25);
        button->gameObject().SetActive(true);
    }

    engine::testing::TestEngine engine;
    EndGameButton* button = nullptr;
    std::shared_ptr<float> level = std::make_shared<float>(0.0f);
};

TEST_F(EndGameButtonTest, StartFindsItsFadeAndHidesTheButton) {
    EXPECT_NE(button->tween, nullptr);
    button->gameObject().SetActive(false);
    EXPECT_FALSE(button->isShowing);
}

TEST_F(EndGameButtonTest, ShownItHidesItselfAfterTheInterval) {
    button->autoHideInterval = 2.0f;
    button->ToggleVisibility();
    // Three frames make 0.75 s, enough for the 0.5 s fade-in but well short of the 2 s interval.
    engine.RunFrames(3, 0.25);
    EXPECT_TRUE(button->isShowing) << "once the fade-in has finished";
    EXPECT_FLOAT_EQ(*level, 1.0f);
    // The timer began during the frames above, so 2 s more is enough to reach it.
    engine.RunFrames(8, 0.25);
    EXPECT_FALSE(button->isShowing) << "hidden by the timed AutoHide";
    engine.RunFrames(3, 0.25);
    EXPECT_FLOAT_EQ(*level, 0.0f);
}

TEST_F(EndGameButtonTest, TwoTapsShowAndHideAndCancelTheTimedHide) {
    button->autoHideInterval = 2.0f;
    button->ToggleVisibility();
    engine.RunFrames(3, 0.25);
    ASSERT_TRUE(button->isShowing);
    button->ToggleVisibility();
    EXPECT_FALSE(button->isShowing);
    // These 3 s cover the 2 s interval plus a 0.5 s fade-in, so a timed hide still pending would
    // have turned isShowing true again by the end.
    engine.RunFrames(12, 0.25);
    EXPECT_FALSE(button->isShowing) << "the pending AutoHide was cancelled and did not show it again";
}

TEST_F(EndGameButtonTest, WithoutAFadeNothingHappens) {
    // The same state as when start finds no tween with the expected id.
    button->tween = nullptr;
    button->ToggleVisibility();
    engine.RunFrames(4, 0.25);
    EXPECT_FALSE(button->isShowing);
}

}  // namespace
}  // namespace Fizzmoor::Common
