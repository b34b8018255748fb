/*
 * These tests build small element trees, attach a layout component and compare the resulting
 * rectangles with numbers worked out by hand. Settings and children go in first, then the layout
 * is brought up to date, then positions or sizes are read back. Positions are compared in screen
 * pixels with y down, so the expected values of a case, given relative to its panel, are shifted
 * by the panel's corner. Tests with several cases build a new canvas for each one and destroy it
 * afterwards, so no case sees another's elements.
 */
#include "UiFixture.h"

#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"

#include <vector>

namespace engine::ui {
namespace {

using LayoutTest = UiFixture;

// A 400 × 100 panel centred on the screen: its top-left corner is at (200, 250).
constexpr glm::vec2 kPanelTopLeft{200.0f, 250.0f};

// One arrangement of three children in a row or column. The two size flags are applied to width
// and height alike, and the expected rectangles are listed in child order.
struct LineCase {
    const char* name;
    bool vertical;
    bool controlSize;
    bool forceExpand;
    TextAnchor alignment;
    float spacing;
    RectOffset padding;
    std::vector<UiPixelRect> expected;  // relative to the panel's top-left corner
};

// Runs the same three children through rows and columns. Their own size differs from every
// preferred size, so the result shows which of the two the group used.
TEST_F(LayoutTest, HorizontalAndVerticalGroupsPlaceTheirChildren) {
    // Children: preferred 50 × 20, 100 × 30, 50 × 20; own size 40 × 40.
    const LineCase cases[] = {
        {"row of preferred sizes", false, true, false, TextAnchor::UpperLeft, 10, {5, 0, 5, 0},
         {{5, 5, 50, 20}, {65, 5, 100, 30}, {175, 5, 50, 20}}},
        {"row expanded to the width", false, true, true, TextAnchor::UpperLeft, 10, {5, 5, 5, 5},
         {{5, 5, 106.667f, 90}, {121.667f, 5, 156.667f, 90}, {288.333f, 5, 106.667f, 90}}},
        {"row of own sizes in the middle", false, false, false, TextAnchor::MiddleCenter, 0, {},
         {{140, 30, 40, 40}, {180, 30, 40, 40}, {220, 30, 40, 40}}},
        {"row of own sizes in even slots", false, false, true, TextAnchor::UpperLeft, 0, {},
         {{0, 0, 40, 40}, {133.333f, 0, 40, 40}, {266.667f, 0, 40, 40}}},
        {"column of preferred sizes at the lower right", true, true, false, TextAnchor::LowerRight, 0, {},
         {{350, 30, 50, 20}, {300, 50, 100, 30}, {350, 80, 50, 20}}},
    };
    for (const auto& c : cases) {
        GameObject& canvas = MakeCanvas();
        GameObject& panel = MakeElement(canvas, "panel", {400, 100});
        HorizontalOrVerticalLayoutGroup* group = nullptr;
        if (c.vertical) {
            group = &panel.AddComponent<VerticalLayoutGroup>();
        } else {
            group = &panel.AddComponent<HorizontalLayoutGroup>();
        }
        // With control on, children take their preferred sizes; with it off, they keep their own
        // 40 × 40 and are only moved.
        group->SetChildControlWidth(c.controlSize);
        group->SetChildControlHeight(c.controlSize);
        // Expansion shares out the spare width equally. Of 400, padding takes 10 and spacing 20,
        // leaving 370; the preferred widths use 200, so each child gains 170 / 3 = 56.667 and the
        // first becomes 106.667 wide. Without size control the slots grow instead: 400 / 3 =
        // 133.333 each, with a 40 wide child at the start.
        group->SetChildForceExpandWidth(c.forceExpand);
        group->SetChildForceExpandHeight(c.forceExpand);
        // Alignment places the block of children in the space left over. Three 40 wide children
        // centred in 400 start at (400 - 120) / 2 = 140. The column at the lower right is 70 high,
        // so it starts at y 30, and each child is pushed to the right edge by its own width.
        group->SetChildAlignment(c.alignment);
        group->SetSpacing(c.spacing);
        group->SetPadding(c.padding);
        const glm::vec2 preferred[] = {{50, 20}, {100, 30}, {50, 20}};
        std::vector<GameObject*> children;
        for (const glm::vec2 size : preferred) {
            GameObject& child = MakeElement(panel, "child", {40, 40});
            child.AddComponent<Image>();
            auto& element = child.AddComponent<LayoutElement>();
            element.SetPreferredWidth(size.x);
            element.SetPreferredHeight(size.y);
            children.push_back(&child);
        }
        GameObject& ignored = MakeElement(panel, "ignored", {10, 10});
        // If this child took part, it would claim a slot and some spacing and shift the others. It
        // must also stay where it was, which the check after the loop confirms.
        ignored.AddComponent<LayoutElement>().SetIgnoreLayout(true);
        UiSystem::UpdateLayout();
        for (size_t i = 0; i < children.size(); ++i) {
            // Copied because the shift to screen position must not change the case table.
            UiPixelRect expected = c.expected[i];
            expected.x += kPanelTopLeft.x;
            expected.y += kPanelTopLeft.y;
            ExpectRectNear(BoundsOf(*children[i]), expected, std::string(c.name) + " child " + std::to_string(i));
        }
        EXPECT_EQ(RectTransform::Of(ignored).anchoredPosition(), glm::vec2(0.0f)) << c.name;
        // A frame follows the Destroy, so the next case starts without this canvas.
        Destroy(&canvas);
        test.RunFrames(1);
    }
}

// The number of expected corners also sets how many cells the test creates. A count of zero leaves
// the grid's own constraint count untouched.
struct GridCase {
    const char* name;
    GridLayoutGroup::Constraint constraint;
    int count;
    std::vector<glm::vec2> expected;  // top-left corners relative to the panel's
};

// Cells are 100 × 50 with gaps of 10, so columns step by 110 and rows by 60. In a width of 300 two
// columns need 210 and three would need 320, so the flexible grid wraps after two. A fixed count
// wins over the width: three columns stick out by 20, and the single row of five runs on to 540.
TEST_F(LayoutTest, GridFillsRowsOfCells) {
    const GridCase cases[] = {
        {"as many columns as fit", GridLayoutGroup::Constraint::Flexible, 0,
         {{0, 0}, {110, 0}, {0, 60}, {110, 60}, {0, 120}}},
        {"three fixed columns", GridLayoutGroup::Constraint::FixedColumnCount, 3,
         {{0, 0}, {110, 0}, {220, 0}, {0, 60}, {110, 60}}},
        {"one fixed row", GridLayoutGroup::Constraint::FixedRowCount, 1,
         {{0, 0}, {110, 0}, {220, 0}, {330, 0}, {440, 0}}},
    };
    for (const auto& c : cases) {
        GameObject& canvas = MakeCanvas();
        GameObject& panel = MakeElement(canvas, "grid", {300, 300});
        auto& grid = panel.AddComponent<GridLayoutGroup>();
        grid.SetCellSize({100, 50});
        grid.SetSpacing({10, 10});
        grid.SetConstraint(c.constraint);
        if (c.count > 0) grid.SetConstraintCount(c.count);
        std::vector<GameObject*> cells;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            // No size is passed, since the grid gives every cell its own.
            cells.push_back(&MakeElement(panel, "cell"));
            cells.back()->AddComponent<Image>();
        }
        for (size_t i = 0; i < cells.size(); ++i) {
            // A 300 × 300 panel centred on an 800 × 600 screen has its corner at (250, 150).
            ExpectRectNear(BoundsOf(*cells[i]), {250 + c.expected[i].x, 150 + c.expected[i].y, 100, 50},
                           std::string(c.name) + " cell " + std::to_string(i));
        }
        Destroy(&canvas);
        test.RunFrames(1);
    }
}

// Checks the fitter with two sources of preferred size on the same object: a text, then a layout
// group that adds up its children.
TEST_F(LayoutTest, ContentSizeFitterSizesToTextAndToAGroupsContent) {
    GameObject& canvas = MakeCanvas();
    GameObject& label = MakeElement(canvas, "label", {10, 10});
    auto& text = label.AddComponent<Text>();
    text.SetFontSize(20);
    text.SetText("Hello");
    auto& fitter = label.AddComponent<ContentSizeFitter>();
    fitter.SetHorizontalFit(ContentSizeFitter::FitMode::PreferredSize);
    fitter.SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    UiSystem::UpdateLayout();
    // Fixed advance: half an em per character, lines 1.2 em high.
    EXPECT_EQ(RectTransform::Of(label).rect().size(), glm::vec2(50, 24));

    GameObject& list = MakeElement(canvas, "list", {200, 10});
    auto& column = list.AddComponent<VerticalLayoutGroup>();
    column.SetChildControlHeight(true);
    // Off, so that the rows take just their preferred heights.
    column.SetChildForceExpandHeight(false);
    column.SetSpacing(5);
    column.SetPadding({0, 0, 10, 10});
    // Only the vertical axis is fitted. The height is padding, rows and spacing together: 10 + 20
    // + 5 + 30 + 10 = 75, in place of the initial 10.
    list.AddComponent<ContentSizeFitter>().SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    for (float height : {20.0f, 30.0f}) {
        GameObject& row = MakeElement(list, "row");
        row.AddComponent<LayoutElement>().SetPreferredHeight(height);
    }
    UiSystem::UpdateLayout();
    EXPECT_FLOAT_EQ(RectTransform::Of(list).rect().height, 75);
    EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredHeight(RectTransform::Of(list)), 75);
    EXPECT_FLOAT_EQ(RectTransform::Of(list).rect().width, 200) << "the unfitted axis keeps its size";
}

// The ratio is width divided by height; the expected value is the child's final size.
struct AspectCase {
    const char* name;
    AspectRatioFitter::AspectMode mode;
    float ratio;
    glm::vec2 expected;
};

// The parent is 400 × 100 and the child starts at 300 × 80. Fitting at ratio 2 is bound by the
// height, giving 200 × 100; at ratio 8 that height would need a width of 800, so the width binds
// and gives 400 × 50. Enveloping at ratio 2 takes the full width and lets the height overflow to
// 200. The last two modes keep one side of the child and derive the other: 300 / 1.5 = 200 and 80
// × 0.5 = 40.
TEST_F(LayoutTest, AspectRatioFitterKeepsTheRatio) {
    const AspectCase cases[] = {
        {"fit inside a wide parent", AspectRatioFitter::AspectMode::FitInParent, 2.0f, {200, 100}},
        {"fit inside, width bound", AspectRatioFitter::AspectMode::FitInParent, 8.0f, {400, 50}},
        {"envelope a wide parent", AspectRatioFitter::AspectMode::EnvelopeParent, 2.0f, {400, 200}},
        {"width controls height", AspectRatioFitter::AspectMode::WidthControlsHeight, 1.5f, {300, 200}},
        {"height controls width", AspectRatioFitter::AspectMode::HeightControlsWidth, 0.5f, {40, 80}},
    };
    for (const auto& c : cases) {
        GameObject& canvas = MakeCanvas();
        GameObject& parent = MakeElement(canvas, "parent", {400, 100});
        GameObject& child = MakeElement(parent, "child", {300, 80});
        auto& fitter = child.AddComponent<AspectRatioFitter>();
        fitter.SetAspectMode(c.mode);
        fitter.SetAspectRatio(c.ratio);
        UiSystem::UpdateLayout();
        EXPECT_EQ(RectTransform::Of(child).rect().size(), c.expected) << c.name;
        Destroy(&canvas);
        test.RunFrames(1);
    }
}

}  // namespace
}  // namespace engine::ui
