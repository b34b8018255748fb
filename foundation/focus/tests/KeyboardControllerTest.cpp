/*
 * Runs a KeyboardController inside a test engine and checks which entry ends up selected, what is
 * published and what is logged. The fixture loads one scene, and its helpers make buttons named
 * after their sort order, so the event system's selected object can be compared with the
 * controller's own state. A typical test registers entries, makes a starting selection, then
 * presses keys with a frame after each press. Two table-driven suites cover navigation and the
 * override buttons. The last test builds its own scene, because it checks what happens while
 * controllers are being created.
 */
#include "foundation/focus/KeyboardController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::GameObject;
using engine::KeyCode;
using engine::testing::TestEngine;

// A scene with an event system (its own arrow navigation off, so only the controller moves the
// selection) and one controller whose selections are recorded.
class KeyboardControllerTest : public ::testing::Test {
protected:
    // The scene callback fills the three pointers and the lines after it use them, so this relies
    // on the callback having run by the time LoadScene returns.
    KeyboardControllerTest() {
        test.LoadScene([this](engine::Scene& scene) {
            events = &scene.CreateGameObject("EventSystem").AddComponent<engine::ui::EventSystem>();
            events->SetSendNavigationEvents(false);
            controllerObject = &scene.CreateGameObject("Screen");
            controller = &controllerObject->AddComponent<KeyboardController>();
        });
        // Each publication is recorded, repeats included. The subscription starts only after the
        // scene is loaded, so nothing from the controller's creation is in the list.
        controller->onKeyboardControlButtonSelected.Subscribe(
            [this](const KeyboardControlSelectable& selected) { published.push_back(selected.sortOrder); });
    }

    // A button named after its order.
    KeyboardControlSelectable Make(int sortOrder) {
        // A second call with the same order makes a different element with the same name, so tests
        // of equal orders must compare records and not names.
        GameObject& object = GameObject::Create("Button" + std::to_string(sortOrder), controllerObject);
        return {&object.AddComponent<engine::ui::Button>(), sortOrder};
    }

    // Content entries 0..count-1, and a header row -n..-1 registered as the header.
    void Populate(int headerCount, int contentCount) {
        // The header is handed over as one complete row, and a count of 0 skips the call.
        // Populate(2, 3) gives the orders -2, -1, 0, 1, 2, so with a header an entry's position is
        // its order plus headerCount: order 0 sits at position 2.
        std::vector<KeyboardControlSelectable> header;
        for (int i = -headerCount; i < 0; ++i) header.push_back(Make(i));
        if (!header.empty()) controller->RegisterHeaderSelectables(header);
        for (int i = 0; i < contentCount; ++i) controller->RegisterSelectable(Make(i));
    }

    std::vector<int> Orders() const {
        std::vector<int> orders;
        for (const auto& entry : controller->selectables) orders.push_back(entry.sortOrder);
        return orders;
    }

    // Reads the event system and not the controller, which makes it an independent check that a
    // selection really reached the UI.
    std::string SelectedName() const {
        GameObject* selected = events->currentSelectedGameObject();
        return selected ? selected->name() : "(none)";
    }

    // The key is only queued as input here; the frame is what lets the controller act on it. One
    // frame per press keeps successive keys from being handled together.
    void Press(KeyCode key) {
        test.PressKey(key);
        test.RunFrames(1);
    }

    TestEngine test;
    // These pointers refer to objects of the loaded scene and are not deleted here.
    engine::ui::EventSystem* events = nullptr;
    GameObject* controllerObject = nullptr;
    KeyboardController* controller = nullptr;
    std::vector<int> published;
};

TEST_F(KeyboardControllerTest, RegistrationKeepsTheListSortedAndPutsAnEqualOrderFirst) {
    KeyboardControlSelectable five = Make(5), one = Make(1), three = Make(3);
    controller->RegisterSelectable(five);
    controller->RegisterSelectable(one);
    controller->RegisterSelectable(three);
    EXPECT_EQ(Orders(), (std::vector<int>{1, 3, 5}));

    // The list is 1, 3, 5 and the new 3 goes in at index 1, ahead of the equal entry, which shifts
    // to index 2. Orders alone cannot show this, hence the record comparisons below.
    KeyboardControlSelectable otherThree = Make(3);
    controller->RegisterSelectable(otherThree);
    ASSERT_EQ(Orders(), (std::vector<int>{1, 3, 3, 5}));
    EXPECT_EQ(controller->selectables[1], otherThree);
    EXPECT_EQ(controller->selectables[2], three);
    EXPECT_TRUE(published.empty()) << "registering does not select";

    // Removal needs the same element and the same order.
    controller->DeregisterSelectable({three.selectable, 5});
    // An entry with order 5 exists and so does the element of `three`, but no single record has
    // both, so nothing is removed.
    EXPECT_EQ(Orders(), (std::vector<int>{1, 3, 3, 5}));
    controller->DeregisterSelectable(three);
    EXPECT_EQ(Orders(), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(controller->selectables[1], otherThree);
}

// A failed lookup must leave the index, the order and the published list as the last successful
// selection left them. Only the 2 is published; the attempt at 7 adds nothing.
TEST_F(KeyboardControllerTest, SelectingAMissingOrderChangesNothing) {
    Populate(0, 3);
    ASSERT_TRUE(controller->SelectSelectableWithSortOrder(2));
    EXPECT_EQ(SelectedName(), "Button2");
    EXPECT_FALSE(controller->SelectSelectableWithSortOrder(7));
    EXPECT_EQ(controller->selectedIndex, 2);
    EXPECT_EQ(controller->selectedSortOrder, 2);
    EXPECT_EQ(published, (std::vector<int>{2}));
}

// One row of the navigation table. startOrder must lie in -headerCount..contentCount-1, or the
// starting selection fails. The two vectors must have equal length, since one result is recorded
// per key. The name becomes part of the test's name, so it has to be unique and made of letters,
// digits or underscores.
struct NavigationCase {
    std::string name;
    bool selectWithSortOrder;
    int verticalDelta;
    int horizontalDelta;
    int headerCount;
    int contentCount;
    int startOrder;
    std::vector<KeyCode> keys;
    std::vector<int> selectedAfterEachKey;
};

class KeyboardNavigationTest : public KeyboardControllerTest, public ::testing::WithParamInterface<NavigationCase> {};

TEST_P(KeyboardNavigationTest, ArrowKeysMoveTheSelection) {
    const NavigationCase& c = GetParam();
    controller->selectWithSortOrder = c.selectWithSortOrder;
    // The steps count only in sort-order mode. The position case with both set to 3 still goes
    // from 1 to 2 on Down.
    controller->verticalButtonDelta = c.verticalDelta;
    controller->horizontalButtonDelta = c.horizontalDelta;
    Populate(c.headerCount, c.contentCount);
    ASSERT_TRUE(controller->SelectSelectableWithSortOrder(c.startOrder));
    // The starting selection has published too; without this the comparison with the per-key
    // results would be one entry too long.
    published.clear();

    std::vector<int> selected;
    for (KeyCode key : c.keys) {
        Press(key);
        selected.push_back(controller->selectedSortOrder);
        // Checked after each key and not just at the end, so that the controller's order and the
        // UI selection cannot drift apart unnoticed in between.
        EXPECT_EQ(SelectedName(), "Button" + std::to_string(controller->selectedSortOrder))
            << "after " << engine::KeyCodeName(key);
    }
    EXPECT_EQ(selected, c.selectedAfterEachKey);
    // A key that cannot move any further still publishes: Right on the last entry, 2, publishes 2
    // again.
    EXPECT_EQ(published, c.selectedAfterEachKey) << "every move publishes its selection";
}

const KeyCode kUp = KeyCode::UpArrow, kDown = KeyCode::DownArrow, kLeft = KeyCode::LeftArrow, kRight = KeyCode::RightArrow;

// In position mode, Up from 2 jumps to the first header entry, -2, and Down later returns to 2; a
// header of one entry is reached by a plain step back. In sort-order mode with a vertical step of
// 3, Down from 1 gives 4, but from 4 it would need 7, which is missing, so the selection moves one
// position to 5. Up from 0 looks for -3 and likewise falls back to -1. Leaving the header is
// different: Down from -1 lands on 0 although -1 + 3 = 2 exists.
INSTANTIATE_TEST_SUITE_P(
    Modes, KeyboardNavigationTest,
    ::testing::Values(
        NavigationCase{"PositionStopsAtTheLastEntryAndRepublishesIt", false, 1, 1, 0, 3, 2, {kRight, kLeft}, {2, 1}},
        NavigationCase{"PositionStopsAtTheFirstEntry", false, 1, 1, 0, 3, 0, {kLeft, kRight}, {0, 1}},
        NavigationCase{"PositionUpAndDownStepOneWithoutAHeaderRow", false, 3, 3, 0, 4, 1, {kDown, kDown, kUp}, {2, 3, 2}},
        NavigationCase{"PositionAOneButtonHeaderIsNotARow", false, 1, 1, 1, 3, 0, {kUp, kDown}, {-1, 0}},
        NavigationCase{"PositionUpJumpsToTheFirstHeaderButtonAndDownReturns", false, 1, 1, 2, 6, 2,
                       {kUp, kRight, kDown}, {-2, -1, 2}},
        NavigationCase{"PositionLeftAndRightWalkHeaderAndContentAsOneList", false, 1, 1, 2, 3, -1,
                       {kRight, kLeft, kLeft}, {0, -1, -2}},
        NavigationCase{"SortOrderGridStepsByRows", true, 3, 1, 0, 6, 1, {kDown, kUp, kRight}, {4, 1, 2}},
        NavigationCase{"SortOrderMissingOrderStepsOnePosition", true, 3, 1, 0, 6, 4, {kDown}, {5}},
        NavigationCase{"SortOrderDeltaBelowOneActsAsOne", true, 0, -4, 0, 4, 1, {kDown, kRight, kLeft}, {2, 3, 2}},
        NavigationCase{"SortOrderDownFromTheLastHeaderEntryEntersTheContent", true, 3, 2, 2, 6, -1, {kDown}, {0}},
        NavigationCase{"SortOrderRightFromTheLastHeaderEntryEntersTheContent", true, 3, 2, 2, 6, -1, {kRight}, {0}},
        NavigationCase{"SortOrderUpFromTheContentFallsBackOnePosition", true, 3, 1, 2, 6, 0, {kUp, kLeft}, {-1, -2}}),
    [](const ::testing::TestParamInfo<NavigationCase>& info) { return info.param.name; });

// Both keys are down before the single frame runs, so the controller handles them in one pass. Up
// enters the two-entry header and remembers 3; Down, handled after it, uses that remembered order
// to come back.
TEST_F(KeyboardControllerTest, UpThenDownInOneFrameLeavesAndReturnsToTheContent) {
    Populate(2, 6);
    controller->SelectSelectableWithSortOrder(3);
    test.KeyDown(kUp);
    test.KeyDown(kDown);
    test.RunFrames(1);
    EXPECT_EQ(controller->selectedSortOrder, 3);
    EXPECT_EQ(controller->lastSelectedMainContentSortOrder, 3);
}

TEST_F(KeyboardControllerTest, ADisabledControllerIgnoresKeys) {
    Populate(0, 3);
    controller->SelectSelectableWithSortOrder(0);
    controller->SetEnabled(false);
    // This press is lost, not kept for later: after enabling again, one Right moves from 0 to 1
    // and not to 2.
    Press(kRight);
    EXPECT_EQ(controller->selectedSortOrder, 0);
    controller->SetEnabled(true);
    Press(kRight);
    EXPECT_EQ(controller->selectedSortOrder, 1);
}

TEST_F(KeyboardControllerTest, ADestroyedElementIsSkippedSilently) {
    Populate(0, 3);
    controller->SelectSelectableWithSortOrder(0);
    // Only the element goes; its record stays in the list at index 1. That is why the first Right
    // stops on an entry with nothing to select and the second one gets past it to 2.
    engine::DestroyImmediate(&controller->selectables[1].selectable->gameObject());
    published.clear();
    Press(kRight);
    EXPECT_EQ(controller->selectedIndex, 1) << "the index stays on the gone entry";
    EXPECT_EQ(SelectedName(), "Button0");
    EXPECT_TRUE(published.empty());
    Press(kRight);
    EXPECT_EQ(SelectedName(), "Button2");
    EXPECT_EQ(test.log().Count(engine::LogLevel::Error, ""), 0);
}

// Eight key presses and two reselections across both modes give a single warning, so the report is
// made once per controller and changing the mode does not bring it back.
TEST_F(KeyboardControllerTest, WithoutSelectablesKeysDoNothingAndTheFirstIsReported) {
    for (bool sortOrderMode : {false, true}) {
        controller->selectWithSortOrder = sortOrderMode;
        for (KeyCode key : {kUp, kDown, kLeft, kRight}) Press(key);
        controller->ReSelectButton();
    }
    EXPECT_TRUE(published.empty());
    EXPECT_EQ(SelectedName(), "(none)");
    EXPECT_EQ(test.log().Count(engine::LogLevel::Warning, "has no selectables"), 1);
    EXPECT_EQ(test.unobservedFailures(), 0);
}

using ButtonSlot = engine::Ref<engine::ui::Button> KeyboardController::*;

// The slot is a pointer to member, which lets one test body fill whichever button field the row
// names. navigatesWhenNotTaken is false for the keys that are not arrows: without a taker they
// leave the selection alone.
struct OverrideCase {
    std::string name;
    KeyCode key;
    ButtonSlot slot;
    bool navigatesWhenNotTaken;
};

class KeyboardOverrideTest : public KeyboardControllerTest, public ::testing::WithParamInterface<OverrideCase> {};

TEST_P(KeyboardOverrideTest, AnInteractableOverrideTakesItsKeyAndANotInteractableOneDoesNot) {
    const OverrideCase& c = GetParam();
    Populate(0, 3);
    // The middle of three entries has a neighbour on both sides, so each arrow key would visibly
    // move the selection if it were not taken.
    controller->SelectSelectableWithSortOrder(1);
    GameObject& object = GameObject::Create("Override", controllerObject);
    auto& button = object.AddComponent<engine::ui::Button>();
    int clicks = 0;
    button.onClick.Add([&] { ++clicks; });
    (controller->*c.slot) = &button;

    Press(c.key);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(controller->selectedSortOrder, 1) << "a taken key does not navigate";

    // The button stays assigned and only stops being interactable. The same key then falls
    // through: an arrow moves away from 1, and the click count stays at 1.
    button.SetInteractable(false);
    Press(c.key);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(controller->selectedSortOrder != 1, c.navigatesWhenNotTaken);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyboardOverrideTest,
    ::testing::Values(OverrideCase{"Up", KeyCode::UpArrow, &KeyboardController::onUpArrowButton, true},
                      OverrideCase{"Down", KeyCode::DownArrow, &KeyboardController::onDownArrowButton, true},
                      OverrideCase{"Left", KeyCode::LeftArrow, &KeyboardController::onLeftArrowButton, true},
                      OverrideCase{"Right", KeyCode::RightArrow, &KeyboardController::onRightArrowButton, true},
                      OverrideCase{"Return", KeyCode::Return, &KeyboardController::onEnterButton, false},
                      OverrideCase{"JoystickButton0", KeyCode::JoystickButton0, &KeyboardController::onEnterButton, false},
                      OverrideCase{"Escape", KeyCode::Escape, &KeyboardController::onEscapeButton, false}),
    [](const ::testing::TestParamInfo<OverrideCase>& info) { return info.param.name; });

// Up is looked at before Down but has no button, so the search goes on to Down's. Once that button
// takes the frame, Up does not navigate either, and the selection stays at 1 instead of moving to
// 0.
TEST_F(KeyboardControllerTest, TheFirstKeyInOverrideOrderWithATakerWins) {
    Populate(0, 3);
    controller->SelectSelectableWithSortOrder(1);
    GameObject& object = GameObject::Create("Override", controllerObject);
    auto& downButton = object.AddComponent<engine::ui::Button>();
    int downClicks = 0;
    downButton.onClick.Add([&] { ++downClicks; });
    controller->onDownArrowButton = &downButton;
    test.KeyDown(kUp);
    test.KeyDown(kDown);
    test.RunFrames(1);
    EXPECT_EQ(downClicks, 1) << "Up has no taker, so Down's button gets the frame";
    EXPECT_EQ(controller->selectedSortOrder, 1);
}

// Two controllers in one scene; the second's creation sees the first enabled.
TEST(KeyboardControllerCreationTest, ASecondEnabledControllerIsReportedAndTheInitialSelectionIsMade) {
    TestEngine test;
    KeyboardController* first = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        scene.CreateGameObject("EventSystem").AddComponent<engine::ui::EventSystem>().SetSendNavigationEvents(false);
        first = &scene.CreateGameObject("First").AddComponent<KeyboardController>();
    });
    EXPECT_EQ(test.log().Count(engine::LogLevel::Error, KeyboardController::kMultipleControllersError), 0);

    // The builder sets the mode, the order and the entry that the initial selection needs. The
    // order is 4 while the entry's position is 0, so finding the tile shows a lookup by order. No
    // frame is run before the check.
    engine::Prefab second{"Second", [](GameObject& root) {
                              auto& button = GameObject::Create("Tile", &root).AddComponent<engine::ui::Button>();
                              auto& controller = root.AddComponent<KeyboardController>();
                              controller.selectWithSortOrder = true;
                              controller.selectedSortOrder = 4;
                              controller.RegisterSelectable({&button, 4});
                          }};
    GameObject& made = engine::Instantiate(second);
    EXPECT_EQ(test.log().Count(engine::LogLevel::Error, KeyboardController::kMultipleControllersError), 1);
    EXPECT_EQ(engine::ui::EventSystem::current()->currentSelectedGameObject()->name(), "Tile")
        << "created with the initial selection by its sort order";

    // The log is never cleared, so the counts below are running totals. The third controller is
    // itself disabled and still reports, because the check looks at the others and the second is
    // enabled.
    first->SetEnabled(false);
    engine::Instantiate({"Third", [](GameObject& root) { root.AddComponent<KeyboardController>().SetEnabled(false); }});
    EXPECT_EQ(test.log().Count(engine::LogLevel::Error, KeyboardController::kMultipleControllersError), 2)
        << "the second one is still enabled";
    // Now the first three are all disabled, so the fourth is the only enabled one and the total
    // stays at 2.
    made.GetComponent<KeyboardController>()->SetEnabled(false);
    engine::Instantiate({"Fourth", [](GameObject& root) { root.AddComponent<KeyboardController>(); }});
    EXPECT_EQ(test.log().Count(engine::LogLevel::Error, KeyboardController::kMultipleControllersError), 2)
        << "no other one is enabled";
}

}  // namespace
