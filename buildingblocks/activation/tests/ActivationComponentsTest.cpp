/*
 * Exercises the activation components in a running test engine. Each test creates its own objects
 * in an empty scene, steps frames where a component needs them, and checks active flags, colours
 * or recorded play times. Components that read their fields on activation are added to an inactive
 * object, which is switched on once the fields are set. Frames of a known length turn frame counts
 * into seconds, for example 30 frames into half a second.
 */
#include "buildingblocks/activation/InterleavedActivator.h"
#include "buildingblocks/activation/PlayFeedbacksOnObjectsWithTag.h"
#include "buildingblocks/activation/RBButton.h"
#include "buildingblocks/activation/RandomActiveChildren.h"
#include "buildingblocks/activation/RandomFeedbackTrigger.h"
#include "buildingblocks/activation/SceneObjectControl.h"
#include "buildingblocks/activation/SetTimeScale.h"
#include "buildingblocks/activation/TimedDestroy.h"

#include "engine/anim/Feedback.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/testing/TestEngine.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Fizzmoor::Common {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// Notes the engine time of each play in a list shared with the test, so several players can report
// to one list and the gaps between plays can be measured.
class CountingFeedback : public engine::Feedback {
public:
    explicit CountingFeedback(std::shared_ptr<std::vector<double>> plays) : plays_(std::move(plays)) {}

protected:
    void CustomPlayFeedback(const glm::vec3&, float) override { plays_->push_back(engine::Time::time()); }

private:
    std::shared_ptr<std::vector<double>> plays_;
};

class ActivationTest : public ::testing::Test {
protected:
    ActivationTest() { test.LoadScene([](engine::Scene&) {}); }
    // The time scale is global, so a test that stops at 0 would otherwise freeze the ones after
    // it.
    ~ActivationTest() override { engine::Time::SetTimeScale(1.0f); }

    engine::testing::TestEngine test;
};

TEST_F(ActivationTest, InterleavingKeepsEveryIntervalthObjectFromTheOffset) {
    auto& activator = engine::GameObject::Create("Activator").AddComponent<InterleavedActivator>();
    for (int i = 0; i < 6; ++i) activator.objects.emplace_back(&engine::GameObject::Create("Item"));
    // Collects the positions of the objects that are active themselves.
    const auto active = [&activator] {
        std::vector<int> on;
        for (size_t i = 0; i < activator.objects.size(); ++i) {
            if (activator.objects[i]->activeSelf()) on.push_back(static_cast<int>(i));
        }
        return on;
    };
    activator.interval = 3;
    // Of the positions 0 to 5, only 1 and 4 leave a remainder of 1 when divided by 3.
    activator.Activate(1);
    EXPECT_EQ(active(), (std::vector<int>{1, 4}));
    activator.interval = 0;
    // With interval 0 the offset is a plain position, so 1 and 4 must also be switched off again.
    activator.Activate(2);
    EXPECT_EQ(active(), std::vector<int>{2});
}

TEST_F(ActivationTest, RandomChildrenFollowTheChance) {
    // A fixed seed makes the draws repeatable.
    engine::Random::InitState(7);
    for (float chance : {1.0f, 0.0f}) {
        SCOPED_TRACE(chance);
        engine::GameObject& parent = engine::GameObject::Create("Parent");
        auto& random = parent.AddComponent<RandomActiveChildren>();
        random.chance = chance;
        std::vector<engine::GameObject*> children;
        for (int i = 0; i < 4; ++i) {
            children.push_back(&engine::GameObject::Create("Child", &parent));
            children.back()->SetActive(false);
        }
        int activated = 0;
        for (int round = 0; round < 50; ++round) {
            random.ActiveAChild();
            for (engine::GameObject* child : children) {
                // Switching the child off again lets the next round count afresh: 50 rounds give
                // 50 activations at chance 1 and none at chance 0.
                if (child->activeSelf()) {
                    ++activated;
                    child->SetActive(false);
                }
            }
        }
        EXPECT_EQ(activated, chance == 1.0f ? 50 : 0);
    }
}

TEST_F(ActivationTest, TimedDestroyEndsTheObjectAfterItsLifetimeUnlessTimeStands) {
    engine::GameObject& ui = engine::GameObject::Create("Slider");
    auto& slider = ui.AddComponent<engine::ui::Slider>();
    // Any value other than 1 would do here; it makes the reset on activation visible.
    slider.SetValue(0.3f);
    engine::GameObject& scaleObject = engine::GameObject::Create("TimeScale");
    // Kept inactive until the slider is assigned, because the reset happens on activation and
    // needs it.
    scaleObject.SetActive(false);
    auto& scale = scaleObject.AddComponent<SetTimeScale>();
    scale.slider = &slider;
    scaleObject.SetActive(true);
    EXPECT_FLOAT_EQ(slider.value(), 1.0f) << "set to 1 on activation";
    engine::GameObject& spark = engine::GameObject::Create("Spark");
    spark.AddComponent<TimedDestroy>().lifetime = 1.0f;
    // The reference turns false once the object is destroyed, which a plain pointer could not
    // show.
    engine::Ref<engine::GameObject> sparkRef = &spark;
    // Half of the one-second lifetime passes here. The next 120 frames run at scale 0 and add
    // nothing, and the last 40 add about 0.67 seconds, which takes the total past 1.
    test.RunFrames(30, kFrame);
    slider.SetValue(0.0f);
    test.RunFrames(120, kFrame);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_TRUE(sparkRef) << "a time scale of 0 holds the invoke";
    slider.SetValue(1.0f);
    test.RunFrames(40, kFrame);
    EXPECT_FALSE(sparkRef);
}

TEST_F(ActivationTest, ThePanelMakesOneToggleForEachTargetThatSwitchesIt) {
    engine::GameObject& canvas = engine::GameObject::Create("Canvas");
    engine::GameObject& panel = engine::GameObject::Create("Panel", &canvas);
    engine::GameObject& list = engine::GameObject::Create("List", &panel);
    list.AddComponent<engine::ui::VerticalLayoutGroup>();
    auto& open = engine::GameObject::Create("Open", &canvas).AddComponent<engine::ui::Button>();
    auto& close = engine::GameObject::Create("Close", &panel).AddComponent<engine::ui::Button>();
    engine::GameObject& lamp = engine::GameObject::Create("Lamp");
    engine::GameObject& fan = engine::GameObject::Create("Fan");
    auto& control = engine::GameObject::Create("Control").AddComponent<SceneObjectControl>();
    control.panel = &panel;
    control.openButton = &open;
    control.closeButton = &close;
    // The gap in the middle checks that the fan's toggle stays at index 2.
    control.targets = {&lamp, nullptr, &fan};
    control.toggleTemplate = engine::Prefab{"Toggle", [](engine::GameObject& root) {
        root.AddComponent<engine::ui::Toggle>();
        engine::GameObject::Create("Label", &root).AddComponent<engine::ui::Text>();
    }};
    // One frame lets the control start, which hides the panel and builds the toggles.
    test.RunFrames(1);
    ASSERT_EQ(control.toggles.size(), 3u);
    EXPECT_FALSE(control.toggles[1]) << "an empty slot for the missing target";
    EXPECT_FALSE(panel.activeSelf());
    EXPECT_TRUE(open.gameObject().activeSelf());
    EXPECT_EQ(control.toggles[2]->GetComponentInChildren<engine::ui::Text>(true)->text(), "Fan");
    EXPECT_EQ(control.toggles[0]->gameObject().parent(), &list) << "under the panel's layout group";

    // Changed behind the panel's back, so that only a refresh on opening can make the toggle show
    // it.
    fan.SetActive(false);
    open.Press();
    EXPECT_TRUE(panel.activeSelf());
    EXPECT_FALSE(open.gameObject().activeSelf());
    EXPECT_TRUE(control.toggles[0]->isOn());
    EXPECT_FALSE(control.toggles[2]->isOn()) << "refreshed from the target before showing";
    // Unlike the refresh, this setter notifies, and the handler switches the lamp off.
    control.toggles[0]->SetIsOn(false);
    EXPECT_FALSE(lamp.activeSelf());
    close.Press();
    EXPECT_FALSE(panel.activeSelf());
}

TEST_F(ActivationTest, ButtonGraphicsTakeTheDisabledColourWhileDisabled) {
    engine::GameObject& object = engine::GameObject::Create("Button");
    object.SetActive(false);
    auto& button = object.AddComponent<RBButton>();
    auto& icon = engine::GameObject::Create("Icon", &object).AddComponent<engine::ui::Image>();
    button.graphics.emplace_back(&icon);
    button.normalColor = {1, 1, 1, 1};
    button.disabledColor = {0.2f, 0.2f, 0.2f, 1};
    object.SetActive(true);
    test.RunFrames(1);
    EXPECT_EQ(icon.color(), glm::vec4(1, 1, 1, 1));
    button.SetInteractable(false);
    // The button recolours its graphics in its late frame, so a frame must run before the new
    // colour can be seen.
    test.RunFrames(1);
    EXPECT_EQ(icon.color(), glm::vec4(0.2f, 0.2f, 0.2f, 1));
    button.SetInteractable(true);
    test.RunFrames(1);
    EXPECT_EQ(icon.color(), glm::vec4(1, 1, 1, 1));
}

TEST_F(ActivationTest, RandomFeedbacksPlayAfterEachWaitAndTaggedObjectsPlayOnDemand) {
    auto plays = std::make_shared<std::vector<double>>();
    engine::GameObject& a = engine::GameObject::Create("A");
    a.SetTag("Target");
    a.AddComponent<engine::FeedbackPlayer>().AddFeedback<CountingFeedback>(plays);
    engine::GameObject& b = engine::GameObject::Create("B");
    b.AddComponent<engine::FeedbackPlayer>().AddFeedback<CountingFeedback>(plays);
    auto& random = engine::GameObject::Create("Random").AddComponent<RandomFeedbackTrigger>();
    random.randomizeDuration = true;
    random.minDuration = 0.5f;
    random.maxDuration = 1.0f;
    random.feedBacks = {a.GetComponent<engine::FeedbackPlayer>(), b.GetComponent<engine::FeedbackPlayer>()};
    // Starts the trigger. The 300 frames that follow last 5 seconds, and waits of 0.5 to 1 second
    // put the expected plays at roughly 5 to 10.
    test.RunFrames(1);
    test.RunFrames(300, kFrame);
    EXPECT_EQ(random.feedbacksNum, 2);
    ASSERT_GE(plays->size(), 5u);
    ASSERT_LE(plays->size(), 10u);
    EXPECT_GE(random.duration, 0.5f);
    EXPECT_LE(random.duration, 1.0f);
    // No gap may be shorter than the smallest wait; the tiny allowance covers rounding.
    for (size_t i = 1; i < plays->size(); ++i) EXPECT_GE((*plays)[i] - (*plays)[i - 1], 0.5 - 1e-6);

    // Ends the random loop and empties the list, so that only plays started through the tag are
    // counted. B has a player but no tag, which leaves one play from A.
    engine::Destroy(&random.gameObject());
    test.RunFrames(1);
    plays->clear();
    auto& tagged = engine::GameObject::Create("Tagged").AddComponent<PlayFeedbacksOnObjectsWithTag>();
    tagged.objectTag = "Target";
    tagged.FindAndPlayFeedbacks();
    EXPECT_EQ(plays->size(), 1u) << "only the tagged object";
}

}  // namespace
}  // namespace Fizzmoor::Common
