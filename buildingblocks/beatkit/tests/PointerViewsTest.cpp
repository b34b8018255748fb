/*
 * Drives buttons, lists and pages through scripted pointer input on a simulated screen and checks
 * the events and states that follow. The fixture sets up the screen, an empty scene, an event
 * system and a canvas; tests then add touchable elements, inject presses or clicks at screen
 * positions, and run frames so that the input is delivered. Element positions are offsets from the
 * screen centre, so a click on an element is the centre plus that same offset. Time is the
 * engine's own and moves only with the frames a test runs.
 */
#include "buildingblocks/beatkit/EventCaptureButton.h"
#include "buildingblocks/beatkit/ListViewController.h"
#include "buildingblocks/beatkit/PageController.h"

#include "engine/core/GameObject.h"
#include "engine/testing/TestEngine.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Rhythm {
namespace {

using engine::GameObject;
using engine::testing::TestEngine;
using engine::ui::RectTransform;

constexpr glm::vec2 kScreen{800.0f, 600.0f};
// Default target of Press and Release, and the origin of the positions given to Element.
constexpr glm::vec2 kCentre = kScreen / 2.0f;

// An 800 × 600 screen with a canvas and an event system; pointer input is scripted.
class PointerViewsTest : public ::testing::Test {
protected:
    PointerViewsTest() {
        engine::ui::UiSystem::SetScreenSize(kScreen);
        // A scene has to be loaded before the event system and the canvas can be created in it,
        // even though this one is empty.
        test.LoadScene([](engine::Scene&) {});
        events = &GameObject::Create("EventSystem").AddComponent<engine::ui::EventSystem>();
        canvas = &GameObject::Create("Canvas");
        canvas->AddComponent<engine::ui::Canvas>();
    }

    // A touchable element (an image) at `position` from the screen centre.
    static GameObject& Element(GameObject& parent, const std::string& name, glm::vec2 size, glm::vec2 position) {
        GameObject& object = GameObject::Create(name, &parent);
        RectTransform& rect = RectTransform::Of(object);
        rect.SetSizeDelta(size);
        rect.SetAnchoredPosition(position);
        object.AddComponent<engine::ui::Image>();
        return object;
    }

    // Press and Release only queue the pointer state; the caller has to run a frame before a
    // button sees it. Click runs that frame itself.
    void Press(glm::vec2 at = kCentre) { events->InjectPointer(at, true); }
    void Release(glm::vec2 at = kCentre) { events->InjectPointer(at, false); }
    void Click(glm::vec2 at) {
        events->InjectClick(at);
        test.RunFrames(1);
    }

    TestEngine test;
    // Both point into objects of the loaded scene, which owns them.
    engine::ui::EventSystem* events = nullptr;
    GameObject* canvas = nullptr;
};

TEST_F(PointerViewsTest, ButtonReportsPressesClicksWithTheirDurationAndVeryLongPresses) {
    struct Step {
        bool down;
        double at;  // seconds after the first press
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        double until;
        int longPresses;
        std::vector<double> clickDurations;
    };
    // In the third row the second press comes at 2.0 s and the run ends at 3.5 s, so that hold
    // lasts 1.5 s at most and a long press is expected all the same: the wait started by the first
    // press is not cancelled by the release. The row lists one click, as the second press has not
    // been released when the results are checked.
    const Case cases[] = {
        {"held 3 s", {{true, 0.0}, {false, 3.5}}, 4.0, 1, {3.5}},
        {"released after 0.4 s", {{true, 0.0}, {false, 0.4}}, 4.0, 0, {0.4}},
        {"released, pressed again and held past the first wait", {{true, 0.0}, {false, 1.0}, {true, 2.0}}, 3.5, 1, {1.0}},
        {"two taps", {{true, 0.0}, {false, 0.2}, {true, 1.0}, {false, 1.3}}, 5.0, 0, {0.2, 0.3}},
    };
    for (const Case& c : cases) {
        GameObject& object = Element(*canvas, c.name, {200, 100}, {0, 0});
        auto& button = object.AddComponent<EventCaptureButton>();
        std::vector<std::string> seen;
        std::vector<double> durations;
        button.PointerDown.Add([&](engine::ui::PointerEventData&) { seen.push_back("down"); });
        button.PointerUp.Add([&](engine::ui::PointerEventData&) { seen.push_back("up"); });
        button.PointerClicked.Add([&](engine::ui::PointerEventData&, float seconds) {
            seen.push_back("click");
            durations.push_back(seconds);
        });
        button.SuperLongPressed.Add([&] { seen.push_back("long"); });
        // The new button gets one frame in the scene before the clock of the case starts.
        test.RunFrames(1);

        const double start = engine::Time::time();
        size_t next = 0;
        while (engine::Time::time() - start < c.until) {
            // Frame times are summed in floating point and can land just below a planned time such
            // as 0.4. The small tolerance keeps the step from slipping to the next frame. At most
            // one step is taken in each frame, so no press is overwritten by its own release.
            if (next < c.steps.size() && engine::Time::time() - start >= c.steps[next].at - 1e-9) {
                c.steps[next].down ? Press() : Release();
                ++next;
            }
            test.RunFrames(1);
        }
        // Counted before the closing release below, which may add further events to the same list.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), "long"), c.longPresses) << c.name;
        ASSERT_EQ(durations.size(), c.clickDurations.size()) << c.name;
        for (size_t i = 0; i < durations.size(); ++i) {
            // At the resolution of the fixed step, a frame either way.
            EXPECT_NEAR(durations[i], c.clickDurations[i], engine::Time::fixedDeltaTime() + TestEngine::kFrame)
                << c.name << ", click " << i;
        }
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.front(), "down") << c.name;
        if (c.steps.size() >= 2) {
            auto up = std::find(seen.begin(), seen.end(), "up");
            ASSERT_NE(up, seen.end()) << c.name;
            EXPECT_EQ(*(up + 1), "click") << c.name << ": up, then click";
        }
        Release();  // a case may end pressed
        test.RunFrames(1);
        // The handlers refer to the local lists of this round, so the button has to go before they
        // do. It would also lie in the same place as the next case's button.
        engine::DestroyImmediate(&object);
    }
}

// A list of song rows, stacked from the top.
class SongList : public ListViewController {
public:
    // Has to be filled before RecreateAllCells, which asks for the count and then for a cell for
    // each index.
    std::vector<std::string> songs;
    std::vector<std::pair<int, bool>> selections;  // index, userClick
    int NumOfCells() override { return static_cast<int>(songs.size()); }
    ListCell* CreateCellForIndex(int index) override {
        ListCell* cell = CreateCell();
        // A template that makes no cell is passed on as null, and the base class reports the index
        // it failed for.
        if (!cell) return nullptr;
        cell->gameObject().SetName(songs[static_cast<size_t>(index)]);
        // Rows sit at 150, 50 and -50 from the centre. They are 80 high, so there is a gap of 20
        // between neighbours.
        RectTransform::Of(cell->gameObject()).SetAnchoredPosition({0.0f, 150.0f - 100.0f * index});
        return cell;
    }
    // The base class hands over the cell alone; its index is found again by its address in the
    // list.
    void OnDidCellSelect(ListCell* cell, bool userClick) override {
        for (size_t i = 0; i < cells.size(); ++i) {
            if (cells[i].get() == cell) selections.emplace_back(static_cast<int>(i), userClick);
        }
    }
};

// The image makes the row touchable and the ListCell makes it usable by a list. The template in
// the broken-template test leaves both out.
engine::Prefab RowTemplate() {
    return {"Row", [](GameObject& root) {
                RectTransform::Of(root).SetSizeDelta({300, 80});
                root.AddComponent<engine::ui::Image>();
                root.AddComponent<ListCell>();
            }};
}

// Counts over all cells, so that a previous selection that was not cleared shows up as 2.
int SelectedCount(const SongList& list) {
    int count = 0;
    for (const auto& cell : list.cells) count += cell->IsSelected() ? 1 : 0;
    return count;
}

TEST_F(PointerViewsTest, ListBuildsItsCellsFromTheTemplateAndKeepsOneSelected) {
    GameObject& holder = Element(*canvas, "Rows", {400, 500}, {0, 0});
    auto& list = canvas->AddComponent<SongList>();
    list.listHolder = &holder;
    list.cellTemplate = RowTemplate();
    list.songs = {"Hop Along", "Jump Jive", "Skip Song"};
    list.RecreateAllCells();
    ASSERT_EQ(list.cells.size(), 3u);
    EXPECT_EQ(holder.transform().childCount(), 3);
    EXPECT_EQ(list.cells[1]->gameObject().name(), "Jump Jive");

    // Selecting from code is reported with userClick false, a tap with true, which is how the
    // recorded selections below tell them apart.
    list.SelectIndex(1);
    EXPECT_EQ(SelectedCount(list), 1);
    EXPECT_TRUE(list.cells[1]->IsSelected());
    Click(kCentre + glm::vec2(0, 150 - 200));  // the third row
    EXPECT_EQ(SelectedCount(list), 1);
    EXPECT_TRUE(list.cells[2]->IsSelected());
    // The third row ends at -90 and the holder at -250, so -280 lies beneath both but still on the
    // screen, which ends at -300.
    Click(kCentre + glm::vec2(0, -280));  // below the rows
    EXPECT_TRUE(list.cells[2]->IsSelected()) << "a tap beside the cells selects nothing";
    EXPECT_EQ(list.selections, (std::vector<std::pair<int, bool>>{{1, false}, {2, true}}));
    EXPECT_THROW(list.SelectIndex(3), std::out_of_range);
    EXPECT_THROW(list.SelectIndex(-1), std::out_of_range);

    list.songs.clear();
    list.RecreateAllCells();
    // The old rows are checked only after a frame, which gives their destruction time to finish.
    test.RunFrames(1);
    EXPECT_TRUE(list.cells.empty());
    EXPECT_EQ(holder.transform().childCount(), 0) << "the old cells' objects are gone";
}

TEST_F(PointerViewsTest, ABrokenTemplateGivesNoCellAndADestroyedListHearsNoClicks) {
    auto& list = canvas->AddComponent<SongList>();
    list.cellTemplate = {"Bare", [](GameObject& root) { RectTransform::Of(root).SetSizeDelta({300, 80}); }};
    list.songs = {"Hop Along"};
    list.RecreateAllCells();
    EXPECT_TRUE(list.cells.empty());
    // One broken template leads to two errors: one for the template itself and one for the index
    // left without a cell.
    EXPECT_EQ(test.log().Count(engine::LogLevel::Error, "has no ListCell"), 1);
    EXPECT_EQ(test.log().Count(engine::LogLevel::Error, "made no cell for index 0"), 1);

    GameObject& holder = Element(*canvas, "Rows", {400, 500}, {0, 0});
    // The list sits on its own small object in a corner, apart from the holder of the rows.
    // Destroying the list therefore leaves the rows alive and clickable, and the object covers
    // none of them.
    GameObject& owner = Element(*canvas, "List", {10, 10}, {-390, -290});
    auto& other = owner.AddComponent<SongList>();
    other.listHolder = &holder;
    other.cellTemplate = RowTemplate();
    other.songs = {"Hop Along", "Jump Jive"};
    other.RecreateAllCells();
    // Taken before the list is destroyed, since the cell can no longer be reached through it
    // afterwards. The row's object lives on under the holder.
    ListCell* first = other.cells[0].get();
    int clicks = 0;
    first->Clicked.Add([&](ListCell*) { ++clicks; });
    engine::Destroy(&owner);
    test.RunFrames(1);
    Click(kCentre + glm::vec2(0, 150));
    EXPECT_EQ(clicks, 1) << "the cell still raises its event";
    EXPECT_FALSE(first->IsSelected()) << "no list to select it";
}

TEST_F(PointerViewsTest, PagesShowAndHideTheirRoots) {
    GameObject& songs = Element(*canvas, "SongsPage", {800, 600}, {0, 0});
    GameObject& settings = Element(*canvas, "SettingsPage", {800, 600}, {0, 0});
    auto& songsPage = canvas->AddComponent<PageController>();
    songsPage.pageRoot = &songs;
    auto& settingsPage = GameObject::Create("pages", canvas).AddComponent<PageController>();
    settingsPage.pageRoot = &settings;
    // Both pages fill the screen, so the tab is created after them to lie on top and receive the
    // click. Its far corner reaches 390 by 290 from the centre, just inside the 400 by 300 of the
    // screen.
    GameObject& tab = Element(*canvas, "SettingsTab", {100, 60}, {340, 260});
    tab.AddComponent<EventCaptureButton>().PointerClicked.Add([&](engine::ui::PointerEventData&, float) {
        songsPage.GoInactive();
        settingsPage.GoActive();
    });
    // Starting with the settings page hidden makes the later check meaningful: only the tab's
    // handler can have shown it again.
    settingsPage.GoInactive();
    EXPECT_FALSE(settings.activeSelf());
    EXPECT_EQ(settingsPage.GetPageRoot(), &settings);

    Click(kCentre + glm::vec2(340, 260));
    EXPECT_FALSE(songs.activeSelf());
    EXPECT_TRUE(settings.activeSelf());
    // A controller without a root accepts the call and does nothing, and reports null as its root.
    PageController empty;
    EXPECT_NO_THROW(empty.GoActive());
    EXPECT_EQ(empty.GetPageRoot(), nullptr);
}

}  // namespace
}  // namespace Rhythm
