/*
 * Checks how a pagination row sizes its window, marks and numbers its items, and turns taps into
 * pages. Most tests make a bare row with BuildRow, move it with SetSelectedIndex or
 * OnPaginationItemsClick, and read back itemsState (0 start, 1 middle, 2 end), localSelectedIndex
 * and the item states. One test instead attaches the row to a carousel made by the fixture's Build
 * and waits for its animation before checking.
 */
#include "landing/carousel/GalleryPaginationView.h"
#include "landing/carousel/tests/CarouselFixture.h"

#include <string>
#include <vector>

namespace {

using Fizzmoor::Common::GalleryPaginationItem;
using Fizzmoor::Common::GalleryPaginationView;
using State = GalleryPaginationItem::ItemState;

// A page item with all six looks and a label each.
engine::Prefab PageItem(GalleryPaginationItem::TextType textType) {
    // The text type is captured by value because the builder outlives this call.
    return {"Page", [textType](engine::GameObject& root) {
                auto& item = root.AddComponent<GalleryPaginationItem>();
                item.textType = textType;
                // Stores the new text through the label reference and returns its object, so each
                // line below fills a look and its label together.
                auto look = [&root](const char* name, engine::Ref<engine::ui::Text>& label) {
                    engine::GameObject& object = engine::GameObject::Create(name, &root);
                    label = &object.AddComponent<engine::ui::Text>();
                    return engine::Ref<engine::GameObject>(&object);
                };
                item.first = look("first", item.txtFirst);
                item.second = look("second", item.txtSecond);
                item.normal = look("normal", item.textNormal);
                item.selected = look("selected", item.textSelected);
                item.secondToLast = look("secondToLast", item.txtSecondToLast);
                item.last = look("last", item.txtLast);
            }};
}

class GalleryPaginationViewTest : public CarouselFixture {
protected:
    // A row without a carousel, `pages` pages and `visible` wanted items.
    void BuildRow(int pages, int visible, bool reverse = false) {
        // The settings are made while the scene loads, so they are in place before the frame below
        // runs.
        test.LoadScene([this, pages, visible, reverse](engine::Scene& scene) {
            engine::GameObject& object = scene.CreateGameObject("Row");
            row = &object.AddComponent<GalleryPaginationView>();
            row->hasGalleryManager = false;
            row->totalItemsCount = pages;
            row->visibleItems = visible;
            row->reverseOrder = reverse;
            row->itemTemplate = PageItem(GalleryPaginationItem::TextType::Numeric);
        });
        test.RunFrames(1);
    }
    std::vector<State> States() const {
        std::vector<State> out;
        for (const auto& item : row->items) out.push_back(item->itemState);
        return out;
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        // Reads the normal label whatever the item's state, so selected and end items are expected
        // to carry their text there as well.
        for (const auto& item : row->items) out.push_back(item->textNormal->text());
        return out;
    }
    GalleryPaginationView* row = nullptr;
};

TEST_F(GalleryPaginationViewTest, TheItemCountIsClampedToThePagesAndRaisedToTheMinimumWhenWindowed) {
    struct Case {
        int pages, visible, items;
    };
    // With 12 pages, 3 wanted items are raised to 5; with 3 pages, 2 wanted are raised only as far
    // as the 3 pages there are. No pages give an empty row.
    for (const Case& c : {Case{12, 10, 10}, Case{12, 3, 5}, Case{4, 10, 4}, Case{3, 2, 3}, Case{0, 10, 0}}) {
        SCOPED_TRACE(testing::Message() << c.pages << " pages, " << c.visible << " wanted");
        BuildRow(c.pages, c.visible);
        EXPECT_EQ(static_cast<int>(row->items.size()), c.items);
    }
}

TEST_F(GalleryPaginationViewTest, TheWindowMovesFromStartToMiddleToEndWithTheSelection) {
    BuildRow(12, 10);
    struct Case {
        int value, state, k;
    };
    // v 0..7 keeps the start window; 8 enters the middle; 10 the end with k = 8; back down to 1: start.
    for (const Case& c : {Case{0, 0, 0}, Case{7, 0, 7}, Case{8, 1, 7}, Case{10, 2, 8}, Case{11, 2, 9}, Case{3, 1, 2},
                          Case{1, 0, 1}}) {
        SCOPED_TRACE(c.value);
        // One row serves all the cases, so their order matters: 3 comes after 11 and lands in the
        // middle window, while 7, reached from the start, still keeps the start window.
        row->SetSelectedIndex(c.value);
        EXPECT_EQ(row->itemsState, c.state);
        // The value minus k is the first page of the window: 0 at the start, 1 for both 8 and 3,
        // and 12 - 10 = 2 at the end.
        EXPECT_EQ(row->localSelectedIndex, c.k);
        EXPECT_EQ(row->items[static_cast<size_t>(c.k)]->itemState, State::Selected);
    }
}

TEST_F(GalleryPaginationViewTest, TheMiddleWindowPinsBothEndsWithEllipsesAndNumbersTheRunAroundTheSelection) {
    BuildRow(20, 7);
    // Index 5 is labelled "6" because labels count from 1. It sits at k = 4, so the run's item 2
    // stands for index 2 + 5 - 4 = 3 and shows "4".
    row->SetSelectedIndex(5);
    EXPECT_EQ(row->itemsState, 1);
    EXPECT_EQ(States(), (std::vector<State>{State::First, State::Second, State::Normal, State::Normal, State::Selected,
                                            State::SecondToLast, State::Last}));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"1", "...", "4", "5", "6", "...", "20"}));
}

TEST_F(GalleryPaginationViewTest, AllPagesFittingUseNoMarkersAndARepeatChangesNothing) {
    BuildRow(4, 10);
    row->SetSelectedIndex(2);
    EXPECT_EQ(States(), (std::vector<State>{State::Normal, State::Normal, State::Selected, State::Normal}));
    // Selecting never gives Last to an item of this fully fitting row, so finding it afterwards
    // shows that the second call left the items alone.
    row->items[0]->SetItemState(State::Last);  // a repeat must not redraw
    row->SetSelectedIndex(2);
    EXPECT_EQ(row->items[0]->itemState, State::Last);
}

TEST_F(GalleryPaginationViewTest, AReversedRowMirrorsTheMarkers) {
    BuildRow(20, 7, true);
    row->SetSelectedIndex(5);
    // Item 0 now carries the mark of the last page and item 6 that of the first.
    EXPECT_EQ(row->items[0]->itemState, State::Last);
    EXPECT_EQ(row->items[1]->itemState, State::SecondToLast);
    EXPECT_EQ(row->items[6]->itemState, State::First);
}

TEST_F(GalleryPaginationViewTest, TapsOnAWindowedRowGoToTheFirstTheLastOrMoveByTheDistance) {
    BuildRow(20, 7);
    row->SetSelectedIndex(5);  // k = 4
    struct Case {
        int tapped, page;
    };
    for (const Case& c : {Case{0, 0}, Case{6, 19}}) {
        // Selected again for each case, since the previous tap moved the selection and the window.
        row->SetSelectedIndex(5);
        row->OnPaginationItemsClick(c.tapped);
        EXPECT_EQ(row->gallerySelectedIndex, c.page) << "item " << c.tapped;
    }
    row->SetSelectedIndex(5);
    // Read before the tap, which may change it.
    const int k = row->localSelectedIndex;
    row->OnPaginationItemsClick(1);  // the ellipsis before the run
    // The tapped item's distance from the selected one is added to the page: 1 - 4 = -3, so index
    // 5 becomes 2.
    EXPECT_EQ(row->gallerySelectedIndex, 5 + 1 - k);
    EXPECT_TRUE(test.log().Contains("clicked."));
}

TEST_F(GalleryPaginationViewTest, LinkedToACarouselTheRowFollowsItAndItsTapsMoveIt) {
    GalleryPaginationView* linked = nullptr;
    // Captured by reference, so the pointer set while the scene loads can be used once Build
    // returns.
    Build(12, [&linked](Carousel& g) {
        engine::GameObject& object = engine::GameObject::Create("Row", &g.gameObject());
        linked = &object.AddComponent<GalleryPaginationView>();
        linked->visibleItems = 10;
        linked->itemTemplate = PageItem(GalleryPaginationItem::TextType::Numeric);
        g.indicatorType = Carousel::IndicatorType::Pagination;
        g.galleryPagination = linked;
    });
    FramesToRest();
    ASSERT_EQ(linked->items.size(), 10u);
    EXPECT_EQ(linked->gallerySelectedIndex, 0);
    linked->OnPaginationItemsClick(9);  // the last item: the last page
    // The carousel travels to the page by animation, so the confirmed index is checked only once
    // it rests.
    FramesToRest();
    // Item 9 of the ten leads to index 11, the last of 12 pages, not to index 9.
    EXPECT_EQ(carousel->CurrentConfirmedIndex(), 11);
    EXPECT_EQ(linked->gallerySelectedIndex, 11);
    EXPECT_EQ(linked->itemsState, 2);
    linked->OnPaginationItemsClick(0);
    FramesToRest();
    EXPECT_EQ(carousel->CurrentConfirmedIndex(), 0);
}

TEST_F(GalleryPaginationViewTest, WithoutATemplateNothingIsBuilt) {
    test.LoadScene([this](engine::Scene& scene) {
        row = &scene.CreateGameObject("Row").AddComponent<GalleryPaginationView>();
        row->hasGalleryManager = false;
    });
    test.RunFrames(1);
    EXPECT_TRUE(row->items.empty());
    // A row with no pages is empty too, so the logged message is what ties the result to the
    // missing template.
    EXPECT_TRUE(test.log().Contains(GalleryPaginationView::kNoTemplate));
}

}  // namespace
