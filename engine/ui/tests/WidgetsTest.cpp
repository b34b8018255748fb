/*
 * Drives toggle, slider, scrollbar, scroll view and dropdown with injected pointer and key input,
 * and checks their values, their change events and where their parts are drawn. Input is queued on
 * the event system or the test engine and takes effect when RunFrames is called, so the checks
 * come after it. Pointer positions have y up while drawn rectangles have y down, so on the 600
 * high screen pointer y 180 is drawn at 420. The change listeners collect values in a vector,
 * which also shows when an event was not sent.
 */
#include "UiFixture.h"

#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

#include <vector>

namespace engine::ui {
namespace {

class WidgetsTest : public UiFixture {
protected:
    // The base constructor has already loaded the empty scene, so objects can be created here. The
    // fixture keeps plain pointers to them and does not delete them.
    WidgetsTest() {
        system = &GameObject::Create("EventSystem").AddComponent<EventSystem>();
        canvas = &MakeCanvas();
    }
    EventSystem* system = nullptr;
    GameObject* canvas = nullptr;
};

TEST_F(WidgetsTest, ToggleFlipsOnClickAndSubmitAndCanBeSetSilently) {
    GameObject& object = MakeElement(*canvas, "Sound", {100, 40});
    object.AddComponent<Image>();
    auto& toggle = object.AddComponent<Toggle>();
    auto& check = MakeElement(object, "Check", {20, 20}).AddComponent<Image>();
    // Attaching the graphic applies the current state at once: the toggle starts off, so the check
    // mark is hidden before a frame has run.
    toggle.SetGraphic(&check);
    std::vector<bool> values;
    toggle.onValueChanged.Add([&](bool on) { values.push_back(on); });
    EXPECT_FALSE(check.enabled());

    system->InjectClick({400, 300});
    test.RunFrames(1);
    EXPECT_TRUE(toggle.isOn());
    EXPECT_TRUE(check.enabled());
    // Nothing selects the toggle explicitly. The click before has done so, which is why Return
    // reaches it.
    test.PressKey(KeyCode::Return);
    test.RunFrames(2);
    EXPECT_FALSE(toggle.isOn());
    toggle.SetIsOnWithoutNotify(true);
    toggle.SetIsOn(true);
    EXPECT_EQ(values, (std::vector<bool>{true, false})) << "silent and unchanged sets are not announced";
    EXPECT_TRUE(check.enabled());
}

TEST_F(WidgetsTest, SliderFollowsThePointerAndTheArrowsAndMovesItsFill) {
    GameObject& object = MakeElement(*canvas, "Zoom", {200, 20});  // x 300..500
    object.AddComponent<Image>();  // the background takes the pointer
    auto& slider = object.AddComponent<Slider>();
    GameObject& fill = MakeElement(object, "Fill");
    fill.AddComponent<Image>();
    // Anchors at the parent's corners and a zero size delta make the fill cover exactly the span
    // between its anchors, so the slider can size it by moving the anchors.
    RectTransform::Of(fill).SetAnchorMin({0, 0});
    RectTransform::Of(fill).SetAnchorMax({1, 1});
    RectTransform::Of(fill).SetSizeDelta(glm::vec2(0.0f));
    slider.SetFillRect(&RectTransform::Of(fill));
    std::vector<float> values;
    slider.onValueChanged.Add([&](float v) { values.push_back(v); });

    // The slider runs from x 300 to 500, so 350 is a quarter of the way and 450 three quarters.
    system->InjectPointer({350, 300}, true);
    test.RunFrames(1);
    EXPECT_FLOAT_EQ(slider.value(), 0.25f) << "a press sets the value at once";
    system->InjectPointer({355, 300}, true);
    system->InjectPointer({450, 300}, true);
    test.RunFrames(1);
    EXPECT_FLOAT_EQ(slider.value(), 0.75f) << "small moves drag a slider without a threshold";
    system->InjectPointer({900, 300}, false);
    test.RunFrames(1);
    EXPECT_FLOAT_EQ(slider.value(), 1.0f) << "clamped at the end";
    ExpectRectNear(BoundsOf(fill), {300, 290, 200, 20}, "full fill");

    // An arrow key moves the value by a tenth of the range, from 1 to 0.9, and the fill shrinks to
    // 0.9 of 200.
    test.PressKey(KeyCode::LeftArrow);
    test.RunFrames(2);
    EXPECT_NEAR(slider.value(), 0.9f, 1e-6f);
    ExpectRectNear(BoundsOf(fill), {300, 290, 180, 20}, "fill at 0.9");

    slider.SetMinValue(0);
    slider.SetMaxValue(10);
    slider.SetWholeNumbers(true);
    // Whole numbers round 3.4 to 3, or 0.3 of the range up to 10. Reversed, the fill is 60 wide
    // and ends at the right edge, so it starts at 500 - 60 = 440.
    slider.SetValue(3.4f);
    EXPECT_FLOAT_EQ(slider.value(), 3.0f);
    EXPECT_FLOAT_EQ(slider.normalizedValue(), 0.3f);
    slider.SetDirection(Slider::Direction::RightToLeft);
    ExpectRectNear(BoundsOf(fill), {440, 290, 60, 20}, "reversed fill");
    ASSERT_GE(values.size(), 4u);
    EXPECT_FLOAT_EQ(values.back(), 3.0f);
}

TEST_F(WidgetsTest, ScrollbarPlacesItsHandleAndFollowsThePointer) {
    GameObject& object = MakeElement(*canvas, "Bar", {20, 200});  // pointer y 200..400
    object.AddComponent<Image>();
    auto& bar = object.AddComponent<Scrollbar>();
    bar.SetDirection(Scrollbar::Direction::BottomToTop);
    // The handle takes a quarter of the 200 long bar, which is 50, and leaves 150 of travel. At
    // value 0 it fills the lowest 50, drawn from y 350 to 400.
    bar.SetSize(0.25f);
    GameObject& handle = MakeElement(object, "Handle");
    handle.AddComponent<Image>();
    RectTransform::Of(handle).SetAnchorMin({0, 0});
    RectTransform::Of(handle).SetAnchorMax({1, 0});
    RectTransform::Of(handle).SetSizeDelta(glm::vec2(0.0f));
    bar.SetHandleRect(&RectTransform::Of(handle));
    std::vector<float> values;
    bar.onValueChanged.Add([&](float v) { values.push_back(v); });
    ExpectRectNear(BoundsOf(handle), {390, 350, 20, 50}, "at the bottom");

    system->InjectPointer({400, 300}, true);  // the middle: the handle centred there
    test.RunFrames(1);
    EXPECT_FLOAT_EQ(bar.value(), 0.5f);
    ExpectRectNear(BoundsOf(handle), {390, 275, 20, 50}, "centred");
    // Centring the handle at 190 along the bar would put its lower end at 165 of the 150 of
    // travel, so the value is clamped to 1.
    system->InjectPointer({400, 390}, true);
    system->InjectPointer({400, 390}, false);
    test.RunFrames(1);
    EXPECT_FLOAT_EQ(bar.value(), 1.0f) << "clamped at the top";

    // Five steps allow 0, 0.25, 0.5, 0.75 and 1. The down arrow goes one step from 1 to 0.75, and
    // 0.3 snaps to the nearest, 0.25. These values are exact in binary, so the list below can be
    // compared with plain equality.
    bar.SetNumberOfSteps(5);
    test.PressKey(KeyCode::DownArrow);
    test.RunFrames(2);
    EXPECT_FLOAT_EQ(bar.value(), 0.75f);
    bar.SetValue(0.3f);
    EXPECT_FLOAT_EQ(bar.value(), 0.25f) << "snapped to a step";
    EXPECT_EQ(values, (std::vector<float>{0.5f, 1.0f, 0.75f, 0.25f}));
}

TEST_F(WidgetsTest, ScrollRectDragsItsContentWithinTheViewport) {
    GameObject& view = MakeElement(*canvas, "Scroll View", {200, 100});  // y 250..350 on screen
    view.AddComponent<Image>();
    view.AddComponent<RectMask2D>();
    auto& scroll = view.AddComponent<ScrollRect>();
    scroll.SetHorizontal(false);
    GameObject& content = MakeElement(view, "Content", {200, 400});
    RectTransform& contentRect = RectTransform::Of(content);
    // Anchor and pivot at the top edge make the anchored y equal to the distance scrolled: 0 at
    // the top and 300 at the end, the content's 400 less the viewport's 100.
    contentRect.SetAnchorMin({0.5f, 1.0f});
    contentRect.SetAnchorMax({0.5f, 1.0f});
    contentRect.SetPivot({0.5f, 1.0f});
    scroll.SetContent(&contentRect);
    std::vector<glm::vec2> positions;
    scroll.onValueChanged.Add([&](glm::vec2 p) { positions.push_back(p); });
    UiSystem::UpdateLayout();
    EXPECT_FLOAT_EQ(scroll.verticalNormalizedPosition(), 1.0f) << "starts at the top";

    system->InjectPointer({400, 260}, true);
    system->InjectPointer({400, 300}, true);  // begins the drag
    system->InjectPointer({420, 360}, true);  // 100 up from the press in all
    system->InjectPointer({420, 360}, false);
    test.RunFrames(1);
    EXPECT_FLOAT_EQ(contentRect.anchoredPosition().y, 100.0f);
    EXPECT_FLOAT_EQ(contentRect.anchoredPosition().x, 0.0f) << "horizontal scrolling is off";
    // Normalized positions run from 1 at the top to 0 at the bottom, so 100 of 300 scrolled gives
    // 1 - 1/3.
    EXPECT_NEAR(scroll.verticalNormalizedPosition(), 2.0f / 3.0f, 1e-5f);

    // This drag asks for 340 more on top of 100, which is past the end, so it stops at 300.
    system->InjectPointer({400, 260}, true);
    system->InjectPointer({400, 300}, true);
    system->InjectPointer({400, 600}, true);
    system->InjectPointer({400, 600}, false);
    test.RunFrames(1);
    EXPECT_FLOAT_EQ(contentRect.anchoredPosition().y, 300.0f) << "stops with the content's end at the viewport's";
    EXPECT_FLOAT_EQ(scroll.verticalNormalizedPosition(), 0.0f);

    scroll.SetVerticalNormalizedPosition(0.5f);
    EXPECT_FLOAT_EQ(contentRect.anchoredPosition().y, 150.0f);
    EXPECT_FLOAT_EQ(positions.back().y, 0.5f);
}

TEST_F(WidgetsTest, DropdownOpensAListAndChoosingAnItemSetsTheValue) {
    GameObject& object = MakeElement(*canvas, "Language", {200, 40});  // y 280..320 on screen
    object.AddComponent<Image>();
    auto& dropdown = object.AddComponent<Dropdown>();
    auto& caption = MakeElement(object, "Label", {200, 40}).AddComponent<Text>();
    dropdown.SetCaptionText(&caption);
    dropdown.AddOptions(std::vector<std::string>{"English", "Deutsch", "Nihongo"});
    std::vector<int> values;
    dropdown.onValueChanged.Add([&](int v) { values.push_back(v); });
    // The first option is shown as soon as options exist, and no change is announced for it: the
    // list of values later holds only the user's choice.
    EXPECT_EQ(caption.text(), "English");

    system->InjectClick({400, 300});
    test.RunFrames(1);
    ASSERT_TRUE(dropdown.IsExpanded());
    ASSERT_EQ(dropdown.items().size(), 3u);
    EXPECT_EQ(system->currentSelectedGameObject(), dropdown.items()[0]) << "the current option is selected";
    const UiDrawList list = UiSystem::BuildDrawList();
    EXPECT_EQ(list.canvases.back().sortingOrder, Dropdown::kListSortingOrder) << "the list is drawn on top";
    // Items are as high as the control and stack below its lower edge, drawn at 320, so the third
    // starts at 320 + 2 * 40 = 400.
    ExpectRectNear(BoundsOf(*dropdown.items()[2]), {300, 400, 200, 40}, "third item below the control");

    system->InjectClick({400, 180});  // the third item: 80 to 120 below the control
    test.RunFrames(1);
    EXPECT_EQ(dropdown.value(), 2);
    EXPECT_EQ(caption.text(), "Nihongo");
    EXPECT_FALSE(dropdown.IsExpanded());
    EXPECT_EQ(values, (std::vector<int>{2}));

    // Opening the list selects the item of the current value, now index 2, so one press of the up
    // arrow reaches index 1 and Return chooses it.
    system->SetSelectedGameObject(&object);
    test.PressKey(KeyCode::Return);
    test.RunFrames(2);
    ASSERT_TRUE(dropdown.IsExpanded());
    test.PressKey(KeyCode::UpArrow);
    test.RunFrames(2);
    EXPECT_EQ(system->currentSelectedGameObject(), dropdown.items()[1]);
    test.PressKey(KeyCode::Return);
    test.RunFrames(2);
    EXPECT_EQ(dropdown.value(), 1);
    EXPECT_EQ(system->currentSelectedGameObject(), &object) << "the selection returns to the control";

    system->InjectClick({400, 300});
    test.RunFrames(1);
    ASSERT_TRUE(dropdown.IsExpanded());
    // A click outside the list closes it without choosing: the value stays 1 and no further change
    // is announced.
    system->InjectClick({10, 10});  // on the blocker
    test.RunFrames(2);
    EXPECT_FALSE(dropdown.IsExpanded());
    EXPECT_EQ(dropdown.value(), 1);
    EXPECT_EQ(values, (std::vector<int>{2, 1}));
}

// The blocker hangs under the root canvas and not under the dropdown, so destroying the dropdown's
// object does not remove it as a child. The dropdown has to take it down itself, and the empty
// canvas shows that it did.
TEST_F(WidgetsTest, DestroyingAnOpenDropdownTakesItsListAndBlockerAlong) {
    GameObject& object = MakeElement(*canvas, "Choice", {200, 40});
    object.AddComponent<Image>();
    auto& dropdown = object.AddComponent<Dropdown>();
    dropdown.AddOptions(std::vector<std::string>{"a", "b"});
    dropdown.Show();
    ASSERT_TRUE(dropdown.IsExpanded());
    Destroy(&object);
    test.RunFrames(2);
    EXPECT_EQ(canvas->transform().childCount(), 0) << "the blocker under the root canvas is gone too";
    // Clicks where the blocker was. The test passes if the frame runs through with the dropdown
    // gone.
    system->InjectClick({10, 10});
    test.RunFrames(1);
}

}  // namespace
}  // namespace engine::ui
