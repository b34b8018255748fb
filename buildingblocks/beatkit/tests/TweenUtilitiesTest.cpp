/*
 * Drives tween helpers, a blinking component, an animation controller and transform setters on a
 * test engine whose time moves only when a test runs frames. Each test starts an animation, runs
 * part of its duration to check a value on the way, then runs slightly past the end to check the
 * final state. Run turns seconds into a whole number of frames, rounded to the nearest, so the
 * later checks allow some slack. The controller tests extend the same fixture and depend on the
 * first frame, in which the controller records the start transforms.
 */
#include "buildingblocks/beatkit/AnimationController.h"
#include "buildingblocks/beatkit/AnimationUtils.h"
#include "buildingblocks/beatkit/BlinkingAnimation.h"
#include "buildingblocks/beatkit/TransformExtension.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Rhythm {
namespace {

using engine::GameObject;
using engine::testing::TestEngine;

class TweenUtilitiesTest : public ::testing::Test {
protected:
    TweenUtilitiesTest() { test.LoadScene([](engine::Scene&) {}); }

    // Runs frames for `seconds` of game time.
    void Run(double seconds) { test.RunFrames(static_cast<int>(seconds / TestEngine::kFrame + 0.5)); }

    TestEngine test;
};

TEST_F(TweenUtilitiesTest, ShowingAHintInstantlyShowsItAtOnceAndOtherwiseFadesAndWaits) {
    GameObject& label = GameObject::Create("hint");
    auto& text = label.AddComponent<engine::ui::Text>();
    text.SetColor({1, 1, 1, 0});
    label.SetActive(false);

    // A null background is allowed. The task must be complete before a single frame has run.
    engine::Task<> instant = AnimationUtils::ShowHintMessage(&text, nullptr, true);
    EXPECT_TRUE(instant.IsCompleted()) << "no wait";
    EXPECT_TRUE(label.activeSelf());
    EXPECT_FLOAT_EQ(text.color().a, 1.0f);

    GameObject& panel = GameObject::Create("panel");
    auto& background = panel.AddComponent<engine::ui::CanvasGroup>();
    background.SetAlpha(0.0f);
    panel.SetActive(false);
    // The instant call left the text opaque, so its alpha goes back to 0; otherwise the last check
    // of this test would hold without any fade.
    text.SetColor({1, 1, 1, 0});
    engine::Task<> faded = AnimationUtils::ShowHintMessage(&text, &background, false, 0.5f);
    EXPECT_TRUE(panel.activeSelf());
    // Half of the 0.5 s fade. The bounds are wide because the test fixes no ease curve, only that
    // the fade is under way.
    Run(0.25);
    EXPECT_FALSE(faded.IsCompleted());
    EXPECT_GT(background.alpha(), 0.2f);
    EXPECT_LT(background.alpha(), 1.0f);
    // 0.55 s in total, just past the 0.5 s duration.
    Run(0.3);
    EXPECT_TRUE(faded.IsCompleted());
    EXPECT_FLOAT_EQ(background.alpha(), 1.0f);
    EXPECT_FLOAT_EQ(text.color().a, 1.0f);
}

TEST_F(TweenUtilitiesTest, HidingAHintWithOnlyABackgroundFadesAndDeactivatesIt) {
    GameObject& panel = GameObject::Create("panel");
    auto& background = panel.AddComponent<engine::ui::CanvasGroup>();
    engine::Task<> hidden = AnimationUtils::HideHintMessage(nullptr, &background, false, 0.3f);
    Run(0.15);
    EXPECT_TRUE(panel.activeSelf()) << "visible while it fades";
    EXPECT_FALSE(hidden.IsCompleted());
    // 0.35 s in total against a 0.3 s fade. The object may be deactivated only after the fade, as
    // the check at 0.15 s shows.
    Run(0.2);
    ASSERT_TRUE(hidden.IsCompleted());
    EXPECT_NO_THROW(hidden.Result());
    EXPECT_FLOAT_EQ(background.alpha(), 0.0f);
    EXPECT_FALSE(panel.activeSelf());
}

TEST_F(TweenUtilitiesTest, CounterShowsEveryStepThroughTheConvertorAndEndsOnTheFinalValue) {
    auto& text = GameObject::Create("score").AddComponent<engine::ui::Text>();
    // Collects each value handed to the convertor, so the test can look at the steps and not just
    // at the last text.
    std::vector<int> shown;
    engine::Task<> count = AnimationUtils::DOTextInt(text, 10, 250, 1.0f, [&shown](int value) {
        shown.push_back(value);
        return std::to_string(value) + " pts";
    });
    Run(0.5);
    EXPECT_FALSE(count.IsCompleted());
    Run(0.6);
    ASSERT_TRUE(count.IsCompleted());
    EXPECT_EQ(text.text(), "250 pts");
    // More than 30 calls in a one-second count show that it steps over many frames instead of
    // jumping to 250.
    ASSERT_GT(shown.size(), 30u);
    // Repeated values are fine, but the count may not go backwards. Being sorted also makes the
    // front the smallest value, so the next check covers the whole run.
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_GE(shown.front(), 10);
}

TEST_F(TweenUtilitiesTest, ASwipeInTheMiddleOfASwipeRestartsFromZero) {
    GameObject& card = GameObject::Create("card");
    engine::Task<> first = AnimationUtils::SwipeAnimation(card);
    // The scale drops to 0 inside the call itself, before a frame runs.
    EXPECT_FLOAT_EQ(card.transform().localScale().x, 0.0f);
    Run(0.25);
    const float midway = card.transform().localScale().x;
    EXPECT_GT(midway, 0.3f);
    EXPECT_LT(midway, 1.0f);

    engine::Task<> second = AnimationUtils::SwipeAnimation(card);
    EXPECT_FLOAT_EQ(card.transform().localScale().x, 0.0f);
    Run(0.25);
    // The second swipe has run as long as the first had when midway was taken, so both must be
    // equally far. A first swipe still running would be at 0.5 s by now and disturb the value.
    EXPECT_NEAR(card.transform().localScale().x, midway, 0.05f) << "one swipe runs, not two";
    Run(0.3);
    ASSERT_TRUE(second.IsCompleted());
    EXPECT_FLOAT_EQ(card.transform().localScale().x, 1.0f);
    EXPECT_EQ(card.transform().localScale().y, 1.0f);
}

TEST_F(TweenUtilitiesTest, BlinkingFadesLinearlyDownAndUpWithoutEnd) {
    GameObject& badge = GameObject::Create("badge", nullptr);
    // The badge stays inactive while it is assembled, so endAlpha and duration hold the test's
    // values by the time it is activated.
    badge.SetActive(false);
    auto& group = badge.AddComponent<engine::ui::CanvasGroup>();
    auto& blink = badge.AddComponent<BlinkingAnimation>();
    blink.endAlpha = 0.2f;
    blink.duration = 1.0f;
    badge.SetActive(true);
    EXPECT_FLOAT_EQ(group.alpha(), 1.0f);
    struct Sample {
        double at;
        float alpha;
    };
    double now = 0.0;
    // One fade takes 1 s, so a full cycle takes 2 s. At 0.5 s alpha is 1 - 0.8 * 0.5 = 0.6; 5.5 s
    // is 1.5 s into the third cycle, on the way up, which gives 0.2 + 0.8 * 0.5 = 0.6.
    for (Sample s : {Sample{0.5, 0.6f}, Sample{1.0, 0.2f}, Sample{1.5, 0.6f}, Sample{2.0, 1.0f}, Sample{3.0, 0.2f},
                     Sample{5.5, 0.6f}}) {
        // Runs only the time since the previous sample, for example 2.5 s between 3.0 and 5.5.
        Run(s.at - now);
        now = s.at;
        EXPECT_NEAR(group.alpha(), s.alpha, 0.03f) << "at " << s.at << " s";
    }
}

// Registers two objects.
class TestController : public AnimationController {
public:
    std::vector<GameObject*> objects;
    int initialised = 0;
    std::vector<GameObject*> GetObjectsForInitPositionRegistration() override { return objects; }
    void OnInitialized() override { ++initialised; }
};

// Adds a panel with a known transform and a controller that has not started. No frame runs in the
// constructor, so each test chooses when the start transforms are recorded.
class AnimationControllerTest : public TweenUtilitiesTest {
protected:
    AnimationControllerTest() {
        panel = &GameObject::Create("panel");
        panel->transform().SetLocalPosition({10, 20, 0});
        panel->transform().SetLocalEulerAngles({0, 0, 30});
        group = &panel->AddComponent<engine::ui::CanvasGroup>();
        stray = &GameObject::Create("stray");
        controller = &GameObject::Create("controller").AddComponent<TestController>();
        // Must be filled before the first frame. The stray object is left out on purpose and
        // serves as the one without a record.
        controller->objects = {panel};
    }

    GameObject* panel = nullptr;
    GameObject* stray = nullptr;
    engine::ui::CanvasGroup* group = nullptr;
    TestController* controller = nullptr;
};

TEST_F(AnimationControllerTest, BeforeItsStartTheInitStateMovesWarnOncePerCallAndStartNothing) {
    using Direction = AnimationController::AnimationDirection;
    // Both calls come before any frame, so they return null, leave the panel where it is and log
    // one warning each, two in total.
    EXPECT_EQ(controller->AnimateLocalMoveWithInitState(*panel, Direction::From, {0, -100, 0}, false, 1.0f), nullptr);
    EXPECT_EQ(controller->AnimateEulerAngleFromInitState(*panel, Direction::To, {0, 0, 90}, false, 1.0f), nullptr);
    EXPECT_EQ(test.log().Count(engine::LogLevel::Warning, "The method is called without initialisation."), 2);
    EXPECT_EQ(panel->transform().localPosition(), glm::vec3(10, 20, 0));

    test.RunFrames(1);
    EXPECT_TRUE(controller->IsInitialised());
    EXPECT_EQ(controller->initialised, 1);
    EXPECT_EQ(controller->initTransformByInstanceId.at(panel->instanceId()).localPosition, glm::vec3(10, 20, 0));
}

TEST_F(AnimationControllerTest, MovesFromAndToTheRecordedStateWithItsEase) {
    using Direction = AnimationController::AnimationDirection;
    test.RunFrames(1);
    // Moves the panel far from its recorded (10, 20, 0), so the results below can come only from
    // the record and not from the current position.
    panel->transform().SetLocalPosition({500, 500, 0});

    engine::TweenPtr from = controller->AnimateLocalMoveWithInitState(*panel, Direction::From, {0, -100, 0}, false, 1.0f);
    ASSERT_NE(from, nullptr);
    EXPECT_EQ(panel->transform().localPosition(), glm::vec3(10, -80, 0)) << "jumps to recorded + offset";
    Run(0.25);
    // In-out quadratic gives 2 * 0.25 * 0.25 = 0.125 at a quarter of the time, so y is -80 + 12.5
    // = -67.5.
    EXPECT_NEAR(panel->transform().localPosition().y, -80 + 100 * 0.125f, 1.0f) << "in-out quadratic: 1/8 at a quarter";
    Run(0.8);
    EXPECT_EQ(panel->transform().localPosition(), glm::vec3(10, 20, 0));

    // The instant flag overrides both the 1 s duration and the 2 s delay. One frame is run before
    // the position is read.
    engine::TweenPtr to = controller->AnimateLocalMoveWithInitState(*panel, Direction::To, {50, 0, 0}, true, 1.0f, 2.0f);
    test.RunFrames(1);
    EXPECT_EQ(panel->transform().localPosition(), glm::vec3(60, 20, 0)) << "instantly: no duration, no delay";

    // Starts at the recorded 30 plus 60, which is 90 degrees, and turns back to 30.
    controller->AnimateEulerAngleFromInitState(*panel, Direction::From, {0, 0, 60}, false, 0.5f);
    EXPECT_NEAR(panel->transform().localEulerAngles().z, 90.0f, 0.01f);
    Run(0.6);
    EXPECT_NEAR(panel->transform().localEulerAngles().z, 30.0f, 0.01f);

    // An invalid direction is handled differently by the two methods: the move throws, while the
    // rotation returns null.
    EXPECT_THROW(controller->AnimateLocalMoveWithInitState(*panel, static_cast<Direction>(7), {}, false, 1.0f),
                 std::out_of_range);
    EXPECT_EQ(controller->AnimateEulerAngleFromInitState(*panel, static_cast<Direction>(7), {}, false, 1.0f), nullptr);
    EXPECT_THROW(controller->AnimateToInitLocalPosition(*stray, false, 1.0f), std::out_of_range) << "no record";
}

TEST_F(AnimationControllerTest, DelaysAlphaFadesAndPlainMoves) {
    test.RunFrames(1);
    panel->transform().SetLocalPosition({0, 0, 0});
    controller->AnimateToInitLocalPosition(*panel, false, 0.5f, 0.5f);
    // Still inside the 0.5 s delay. The next run brings the total to 1.05 s, past delay and
    // duration together.
    Run(0.45);
    EXPECT_EQ(panel->transform().localPosition(), glm::vec3(0, 0, 0)) << "waits its delay";
    Run(0.6);
    EXPECT_EQ(panel->transform().localPosition(), glm::vec3(10, 20, 0));

    controller->AnimateAlphaFrom(*panel, 0.0f, 0.8f, false, 0.5f);
    EXPECT_FLOAT_EQ(group->alpha(), 0.0f);
    Run(0.6);
    EXPECT_FLOAT_EQ(group->alpha(), 0.8f);
    auto& label = GameObject::Create("label").AddComponent<engine::ui::Text>();
    // For a Text the alpha goes into its colour, so no canvas group is needed.
    controller->AnimateAlpha(label, 0.25f, true, 1.0f);
    test.RunFrames(1);
    EXPECT_FLOAT_EQ(label.color().a, 0.25f);
    EXPECT_EQ(controller->AnimateAlpha(*stray, 0.5f, false, 1.0f), nullptr) << "no canvas group to fade";

    // Plain moves work on the unregistered stray, since they need no recorded state. Out-quad at a
    // quarter gives 1 - 0.75 * 0.75 = 0.4375, so x is near 43.75.
    controller->AnimateLocalMoveX(*stray, 100.0f, false, 1.0f);
    Run(0.25);
    EXPECT_NEAR(stray->transform().localPosition().x, 100 * 0.4375f, 1.5f) << "the library's default ease, out-quad";
    Run(0.8);
    controller->AnimateLocalMove(*stray, {1, 2, 3}, true, 1.0f);
    test.RunFrames(1);
    EXPECT_EQ(stray->transform().localPosition(), glm::vec3(1, 2, 3));
}

TEST(TransformExtensionTest, ReplacesOneComponentAndKeepsTheOthers) {
    TestEngine test;
    test.LoadScene([](engine::Scene&) {});
    engine::Transform& t = GameObject::Create("t").transform();
    t.SetLocalPosition({1, 2, 3});
    t.SetLocalScale({4, 5, 6});
    // The setters are mixed across axes and between position and scale, so one that overwrote a
    // neighbour would show: z stays 3 in the position and y stays 5 in the scale.
    TransformExtension::SetLocalY(t, 9);
    TransformExtension::SetScaleZ(t, 0.5f);
    TransformExtension::SetLocalX(t, -1);
    TransformExtension::SetScaleX(t, 2);
    EXPECT_EQ(t.localPosition(), glm::vec3(-1, 9, 3));
    EXPECT_EQ(t.localScale(), glm::vec3(2, 5, 0.5f));
}

}  // namespace
}  // namespace Rhythm
