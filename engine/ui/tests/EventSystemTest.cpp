/*
 * Feeds pointer positions and key presses to an EventSystem, runs frames and checks which objects
 * react. Injected input waits until the next frames run, so a test must call RunFrames before it
 * looks at the result. Each test starts with the event system and one root canvas, and counts
 * clicks in local integers that the buttons' handlers increase. The recorder components log what
 * they receive in order of arrival, which lets one comparison check both the kinds of event and
 * their sequence.
 */
#include "UiFixture.h"

#include "engine/input/Pointer.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"

#include <string>
#include <vector>

namespace engine::ui {
namespace {

// Records the pointer events its object receives.
class PointerRecorder final : public Component,
                              public IPointerDownHandler,
                              public IPointerUpHandler,
                              public IPointerClickHandler,
                              public IPointerEnterHandler,
                              public IPointerExitHandler {
public:
    std::vector<std::string> events;
    void OnPointerDown(PointerEventData&) override { events.push_back("down"); }
    void OnPointerUp(PointerEventData&) override { events.push_back("up"); }
    void OnPointerClick(PointerEventData&) override { events.push_back("click"); }
    void OnPointerEnter(PointerEventData&) override { events.push_back("enter"); }
    void OnPointerExit(PointerEventData&) override { events.push_back("exit"); }
};

// Takes drags, as a scroll view does.
class DragRecorder final : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    std::vector<std::string> events;
    // Sum of the deltas, to be compared with the path of the pointer.
    glm::vec2 moved{0.0f};
    void OnBeginDrag(PointerEventData&) override { events.push_back("begin"); }
    void OnDrag(PointerEventData& data) override {
        events.push_back("drag");
        moved += data.delta;
    }
    void OnEndDrag(PointerEventData&) override { events.push_back("end"); }
};

class EventSystemTest : public UiFixture {
protected:
    // The base fixture is constructed first, so objects can already be created here. Both members
    // are plain pointers that this class does not delete.
    EventSystemTest() {
        system = &GameObject::Create("EventSystem").AddComponent<EventSystem>();
        canvas = &MakeCanvas();
    }

    // A button with an image, centred at `position` from the screen centre.
    Button& MakeButton(GameObject& parent, const std::string& name, glm::vec2 position, int* clicks) {
        GameObject& object = MakeElement(parent, name, {100, 50}, position);
        // The image gives the button a graphic for the pointer to hit and for the state colours to
        // tint.
        object.AddComponent<Image>();
        auto& button = object.AddComponent<Button>();
        // The handler keeps the pointer itself, so the counter must outlive any press of the
        // button.
        button.onClick.Add([clicks] { ++*clicks; });
        return button;
    }

    EventSystem* system = nullptr;
    GameObject* canvas = nullptr;
};

// Half of the 800 × 600 screen, where an element with zero offset lies.
constexpr glm::vec2 kCentre{400, 300};

TEST_F(EventSystemTest, AClickOnAButtonFiresOnClickExactlyOnce) {
    int clicks = 0;
    MakeButton(*canvas, "Play", {0, 0}, &clicks);
    system->InjectClick(kCentre);
    test.RunFrames(1);
    EXPECT_EQ(clicks, 1);
    test.RunFrames(3);
    EXPECT_EQ(clicks, 1) << "no repeat on later frames";

    // Off centre but still inside, as the button reaches 50 to each side and 25 up and down.
    system->InjectPointer(kCentre + glm::vec2(30, 10), true);
    test.RunFrames(1);
    EXPECT_EQ(clicks, 1) << "a press alone does not click";
    system->InjectPointer(kCentre + glm::vec2(30, 10), false);
    test.RunFrames(1);
    EXPECT_EQ(clicks, 2) << "press and release over frames";

    system->InjectClick({10, 10});
    test.RunFrames(1);
    EXPECT_EQ(clicks, 2) << "a click beside the button";

    system->InjectPointer(kCentre, true);
    // Queued in the same frame as the press. Both must be handled in turn, since a click depends
    // on where each of them landed.
    system->InjectPointer({10, 10}, false);
    test.RunFrames(1);
    EXPECT_EQ(clicks, 2) << "a release away from the button";
}

TEST_F(EventSystemTest, HitsFollowTheCanvasScaleAndTheElementsRotation) {
    canvas->AddComponent<CanvasScaler>().SetScaleFactorSetting(2.0f);
    int clicks = 0;
    Button& button = MakeButton(*canvas, "Play", {100, 0}, &clicks);  // 200 × 100 pixels around (600, 300)
    // Unscaled, the button would span x 450 to 550 and take this click. At scale 2 it spans 500 to
    // 700.
    system->InjectClick({460, 300});
    test.RunFrames(1);
    EXPECT_EQ(clicks, 0) << "where it would be unscaled";
    // Inside only with the scale applied: 690 is within 500 to 700 and 340 within 250 to 350.
    system->InjectClick({690, 340});
    test.RunFrames(1);
    EXPECT_EQ(clicks, 1);

    button.transform().SetLocalEulerAngles({0, 0, 90});  // now 100 wide and 200 high
    // The turned button covers x 550 to 650, so this point, inside a moment ago, now misses. The
    // next one, at y = 390, is inside only because of the turn.
    system->InjectClick({690, 300});
    test.RunFrames(1);
    EXPECT_EQ(clicks, 1);
    system->InjectClick({600, 390});
    test.RunFrames(1);
    EXPECT_EQ(clicks, 2);
}

TEST_F(EventSystemTest, TheTopmostTargetTakesThePointer) {
    int lower = 0, upper = 0, overlay = 0;
    MakeButton(*canvas, "Lower", {0, 0}, &lower);
    MakeButton(*canvas, "Upper", {20, 0}, &upper);
    // x = 410 lies in both buttons, Lower from 350 to 450 and Upper from 370 to 470.
    system->InjectClick(kCentre + glm::vec2(10, 0));
    test.RunFrames(1);
    EXPECT_EQ(upper, 1) << "a later sibling draws over an earlier one";
    EXPECT_EQ(lower, 0);

    GameObject& popup = MakeCanvas("Popup", 5);
    MakeButton(popup, "Overlay", {0, 0}, &overlay);
    system->InjectClick(kCentre + glm::vec2(10, 0));
    test.RunFrames(1);
    EXPECT_EQ(overlay, 1) << "a canvas with a higher sorting order is on top";
    EXPECT_EQ(upper, 1);
}

TEST_F(EventSystemTest, CanvasGroupsStopClicksOrLetThePointerThrough) {
    int below = 0, above = 0;
    MakeButton(*canvas, "Below", {0, 0}, &below);
    // Covers the whole screen but has no graphic of its own, so what catches the pointer is the
    // image of the button inside it.
    GameObject& panel = MakeElement(*canvas, "Panel", {800, 600});
    auto& group = panel.AddComponent<CanvasGroup>();
    MakeButton(panel, "Above", {0, 0}, &above);

    group.SetInteractable(false);
    system->InjectClick(kCentre);
    test.RunFrames(1);
    EXPECT_EQ(above, 0) << "not interactable under the group";
    EXPECT_EQ(below, 0) << "but it still catches the pointer";

    // The group is still not interactable, so the click can only land on the lower button.
    group.SetBlocksRaycasts(false);
    system->InjectClick(kCentre);
    test.RunFrames(1);
    EXPECT_EQ(above, 0);
    EXPECT_EQ(below, 1) << "the pointer passes through to what lies below";

    group.SetBlocksRaycasts(true);
    group.SetInteractable(true);
    // Such a group draws nothing, yet hit testing must not depend on that.
    group.SetAlpha(0.0f);
    system->InjectClick(kCentre);
    test.RunFrames(1);
    EXPECT_EQ(above, 1) << "a transparent group still takes hits";
}

TEST_F(EventSystemTest, ANonInteractableOrInactiveButtonDoesNotClick) {
    int clicks = 0;
    Button& button = MakeButton(*canvas, "Play", {0, 0}, &clicks);
    button.SetInteractable(false);
    system->InjectClick(kCentre);
    test.RunFrames(1);
    EXPECT_EQ(clicks, 0);
    // Calls the button directly, past the event system, so the check has to sit in the button as
    // well.
    button.Press();
    EXPECT_EQ(clicks, 0) << "a programmatic press obeys interactable too";
    // Turned back on so that only the inactive object can stop the next click.
    button.SetInteractable(true);
    button.gameObject().SetActive(false);
    system->InjectClick(kCentre);
    test.RunFrames(1);
    EXPECT_EQ(clicks, 0);
}

TEST_F(EventSystemTest, PointerEventsReachTheNearestReceiverAboveTheHitGraphic) {
    GameObject& card = MakeElement(*canvas, "Card", {200, 200});
    auto& recorder = card.AddComponent<PointerRecorder>();
    GameObject& icon = MakeElement(card, "Icon", {50, 50});
    icon.AddComponent<Image>();  // the graphic hit; its parent receives

    // Hovering without a press comes first, to give \"enter\" a frame of its own before \"down\".
    system->InjectPointer(kCentre, false);
    test.RunFrames(1);
    system->InjectPointer(kCentre, true);
    test.RunFrames(1);
    system->InjectPointer(kCentre, false);
    test.RunFrames(1);
    system->InjectPointer({5, 5}, false);
    test.RunFrames(1);
    // The release reports \"up\" before \"click\", and leaving the card comes last.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"enter", "down", "up", "click", "exit"}));
}

TEST_F(EventSystemTest, ADragTakenByAnotherObjectCancelsTheClick) {
    GameObject& list = MakeElement(*canvas, "List", {400, 400});
    list.AddComponent<Image>();
    auto& drag = list.AddComponent<DragRecorder>();
    int clicks = 0;
    MakeButton(list, "Row", {0, 0}, &clicks);

    system->InjectPointer(kCentre, true);
    // A move of 4 pixels stays under the threshold, so the press is still a possible click.
    system->InjectPointer(kCentre + glm::vec2(0, 4), true);
    test.RunFrames(1);
    EXPECT_TRUE(drag.events.empty()) << "below the drag threshold";
    system->InjectPointer(kCentre + glm::vec2(0, 30), true);
    system->InjectPointer(kCentre + glm::vec2(0, 40), true);
    test.RunFrames(1);
    system->InjectPointer(kCentre + glm::vec2(0, 10), false);
    test.RunFrames(1);
    // Three drags: the move that crosses the threshold, the next one, and the movement that
    // arrives with the release.
    EXPECT_EQ(drag.events, (std::vector<std::string>{"begin", "drag", "drag", "drag", "end"}));
    // From 4 to 30 is 26, then 10 more, then 30 back: 26 + 10 - 30 = 6. The first 4 pixels are
    // never reported.
    EXPECT_EQ(drag.moved, glm::vec2(0, 6)) << "deltas from the threshold crossing on";
    // The release is only 10 from the centre, still over the row, so it is the drag that cancels
    // the click and not the position.
    EXPECT_EQ(clicks, 0);
}

TEST_F(EventSystemTest, PressingASelectableSelectsItAndPressingNothingClearsTheSelection) {
    int clicks = 0;
    Button& button = MakeButton(*canvas, "Play", {0, 0}, &clicks);
    system->InjectClick(kCentre);
    test.RunFrames(1);
    EXPECT_EQ(system->currentSelectedGameObject(), &button.gameObject());
    // The pointer still rests on the button, so being selected outranks being highlighted.
    EXPECT_EQ(button.currentSelectionState(), Selectable::SelectionState::Selected);
    system->InjectClick({5, 5});
    test.RunFrames(1);
    EXPECT_EQ(system->currentSelectedGameObject(), nullptr);
}

TEST_F(EventSystemTest, ArrowKeysMoveTheSelectionBetweenNeighbours) {
    int clicks[4] = {};
    Button& left = MakeButton(*canvas, "Left", {-200, 0}, &clicks[0]);
    Button& middle = MakeButton(*canvas, "Middle", {0, 0}, &clicks[1]);
    Button& right = MakeButton(*canvas, "Right", {200, 0}, &clicks[2]);
    Button& below = MakeButton(*canvas, "Below", {0, -250}, &clicks[3]);
    system->SetSelectedGameObject(&left.gameObject());

    struct Step {
        KeyCode key;
        Button* expected;
    };
    // Each step starts from the previous selection. The second move to the right reaches the end
    // of the row, and the third stays there without wrapping round. Moving up from Below picks
    // Middle, which lies straight above it.
    const Step steps[] = {
        {KeyCode::RightArrow, &middle}, {KeyCode::RightArrow, &right}, {KeyCode::RightArrow, &right},
        {KeyCode::DownArrow, &below},   {KeyCode::UpArrow, &middle},   {KeyCode::LeftArrow, &left},
    };
    for (const Step& step : steps) {
        test.PressKey(step.key);
        test.RunFrames(2);
        EXPECT_EQ(system->currentSelectedGameObject(), &step.expected->gameObject())
            << KeyCodeName(step.key) << " should select " << step.expected->name();
    }

    Navigation explicitOnly;
    explicitOnly.mode = Navigation::Mode::Explicit;
    // Below is not to the right of Left at the same height, so selecting it proves that the search
    // by position was bypassed.
    explicitOnly.selectOnRight = &below;
    left.SetNavigation(explicitOnly);
    test.PressKey(KeyCode::RightArrow);
    test.RunFrames(2);
    EXPECT_EQ(system->currentSelectedGameObject(), &below.gameObject()) << "explicit neighbours win";

    middle.SetInteractable(false);
    system->SetSelectedGameObject(&left.gameObject());
    // Back to default navigation, otherwise the explicit neighbour would still decide the next
    // move.
    left.SetNavigation(Navigation{});
    test.PressKey(KeyCode::RightArrow);
    test.RunFrames(2);
    EXPECT_EQ(system->currentSelectedGameObject(), &right.gameObject()) << "a disabled neighbour is skipped";
    for (int c : clicks) EXPECT_EQ(c, 0) << "moving never clicks";
}

TEST_F(EventSystemTest, ReturnOrTheRemoteOkSubmitsTheSelection) {
    int clicks = 0, other = 0;
    // A second button nearby shows that a submit reaches the selection alone; its counter is
    // checked at the end.
    Button& button = MakeButton(*canvas, "Play", {0, 0}, &clicks);
    MakeButton(*canvas, "Other", {0, 200}, &other);
    test.PressKey(KeyCode::Return);
    test.RunFrames(2);
    EXPECT_EQ(clicks, 0) << "nothing selected";

    system->SetSelectedGameObject(&button.gameObject());
    test.PressKey(KeyCode::Return);
    test.RunFrames(2);
    EXPECT_EQ(clicks, 1);
    test.PressKey(KeyCode::JoystickButton0);
    test.RunFrames(2);
    EXPECT_EQ(clicks, 2);
    test.KeyDown(KeyCode::Return);
    test.RunFrames(5);
    EXPECT_EQ(clicks, 3) << "a held key submits once";
    // Released first, so that the next press is a fresh one and only the disabled setting can
    // suppress it.
    test.KeyUp(KeyCode::Return);
    system->SetSendNavigationEvents(false);
    test.PressKey(KeyCode::Return);
    test.RunFrames(2);
    EXPECT_EQ(clicks, 3) << "navigation events off";
    EXPECT_EQ(other, 0);
}

TEST_F(EventSystemTest, ButtonColourStatesTintTheTargetGraphic) {
    int clicks = 0;
    Button& button = MakeButton(*canvas, "Play", {0, 0}, &clicks);
    // The states checked below get different colours, so the tint alone tells which state is
    // active.
    ColorBlock colors;
    colors.highlightedColor = {0.9f, 0.9f, 0.9f, 1};
    colors.pressedColor = {0.5f, 0.5f, 0.5f, 1};
    colors.selectedColor = {0.8f, 0.8f, 1, 1};
    colors.disabledColor = {1, 1, 1, 0.5f};
    // Without a fade a state's colour shows in full at once; otherwise the checks would see mixed
    // values.
    colors.fadeDuration = 0.0f;
    button.SetColors(colors);
    auto tint = [&] { return CommandsOf(UiSystem::BuildDrawList(), button.gameObject()).at(0).quad.color; };
    EXPECT_EQ(tint(), glm::vec4(1));
    system->InjectPointer(kCentre, false);
    test.RunFrames(1);
    EXPECT_EQ(tint(), colors.highlightedColor);
    system->InjectPointer(kCentre, true);
    test.RunFrames(1);
    EXPECT_EQ(tint(), colors.pressedColor);
    system->InjectPointer(kCentre, false);
    test.RunFrames(1);
    // After the click the button is both hovered and selected, and the selected colour wins.
    EXPECT_EQ(tint(), colors.selectedColor);
    button.SetInteractable(false);
    // No frame is run here, so the change has to reach the graphic straight from the setter.
    EXPECT_EQ(tint(), colors.disabledColor);
}

TEST_F(EventSystemTest, TheEnginePointerDrivesTheSameEvents) {
    int clicks = 0;
    // The offset of 150 upwards puts the centre at 300 + 150 = 450. An element off the middle is
    // needed, because a mix-up of the y direction would go unnoticed at the centre.
    MakeButton(*canvas, "Play", {0, 150}, &clicks);  // pointer y 425..475, from the bottom
    Pointer& device = test.engine().input().pointer();
    device.Feed({PointerEvent::Type::Down, {400, 450}});
    test.RunFrames(1);
    EXPECT_EQ(clicks, 0);
    // A small move that stays on the button, within 350 to 450 and 425 to 475, must not cost the
    // click.
    device.Feed({PointerEvent::Type::Move, {410, 455}});
    test.RunFrames(1);
    device.Feed({PointerEvent::Type::Up, {410, 455}});
    test.RunFrames(1);
    EXPECT_EQ(clicks, 1);
    test.RunFrames(2);
    EXPECT_EQ(clicks, 1);

    // 600 - 450 = 150, where the button would be if y were counted from the wrong edge.
    device.Feed({PointerEvent::Type::Down, {400, 150}});  // the mirror point, where nothing is
    device.Feed({PointerEvent::Type::Up, {400, 150}});
    test.RunFrames(3);
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, StateColoursFadeOverUnscaledTime) {
    int clicks = 0;
    Button& button = MakeButton(*canvas, "Play", {0, 0}, &clicks);
    ColorBlock colors;
    colors.highlightedColor = {0.5f, 0.5f, 0.5f, 1};
    colors.fadeDuration = 0.1f;
    button.SetColors(colors);
    auto tint = [&] { return CommandsOf(UiSystem::BuildDrawList(), button.gameObject()).at(0).quad.color; };
    // With scaled time the fade would stand still and the tint would remain white.
    Time::SetTimeScale(0.0f);  // fades run on unscaled time
    system->InjectPointer(kCentre, false);
    test.RunFrames(1, 0.05);
    // From white to 0.5 in 0.1 s, so after one frame of 0.05 s the value is 1 - 0.5 × 0.5 = 0.75.
    EXPECT_NEAR(tint().r, 0.75f, 1e-5f) << "halfway after half the fade";
    test.RunFrames(1, 0.05);
    EXPECT_NEAR(tint().r, 0.5f, 1e-5f);
    // Runs well past the end, to show that the blend stops at its target and does not overshoot.
    test.RunFrames(3, 0.05);
    EXPECT_NEAR(tint().r, 0.5f, 1e-5f) << "and it stays";
}

TEST_F(EventSystemTest, ADestroyedPressTargetIsForgotten) {
    int clicks = 0;
    Button& button = MakeButton(*canvas, "Play", {0, 0}, &clicks);
    system->InjectPointer(kCentre, true);
    test.RunFrames(1);
    Destroy(&button.gameObject());
    // Lets the destruction take effect while the pointer is still down, so the release finds its
    // press target gone.
    test.RunFrames(1);
    system->InjectPointer(kCentre, false);
    test.RunFrames(1);
    EXPECT_EQ(clicks, 0);
    // The press had also selected the button, so the selection must let go of it too.
    EXPECT_EQ(system->currentSelectedGameObject(), nullptr);
}

}  // namespace
}  // namespace engine::ui
