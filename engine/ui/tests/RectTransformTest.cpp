/*
 * These tests set anchors, pivots, offsets, rotation and scale on elements and check where the
 * rectangles land. Two coordinate systems meet here: RectTransform values have y up, while the
 * bounds being compared are screen pixels with y down, so a positive vertical offset gives a
 * smaller expected y. The size is the span between the anchors plus the size delta, which makes a
 * negative delta a margin on stretched elements.
 */
#include "UiFixture.h"

#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"

namespace engine::ui {
namespace {

using RectTransformTest = UiFixture;

// The inputs of one placement, all with y up, and the screen rectangle they should give.
struct PlacementCase {
    const char* name;
    glm::vec2 anchorMin;
    glm::vec2 anchorMax;
    glm::vec2 pivot;
    glm::vec2 anchoredPosition;
    glm::vec2 sizeDelta;
    UiPixelRect expected;  // on the 800 × 600 screen, y down
};

// In the half-width column the anchors span x 400 to 800; the delta of -20 makes it 380 wide, and
// its centre moves from 600 to 610, so the left edge is at 610 - 190 = 420. At the bottom-right
// corner the pivot is 5 in from both edges, so the box ends at (795, 595) and starts at (745,
// 545).
TEST_F(RectTransformTest, AnchorsPivotAndOffsetsPlaceTheRectangle) {
    const PlacementCase cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {350, 275, 100, 50}},
        {"top-left corner", {0, 1}, {0, 1}, {0, 1}, {10, -20}, {100, 50}, {10, 20, 100, 50}},
        {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {10, 20, 780, 560}},
        {"bottom-right corner", {1, 0}, {1, 0}, {1, 0}, {-5, 5}, {50, 50}, {745, 545, 50, 50}},
        {"top bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 80}, {0, 0, 800, 80}},
        {"lower-left pivot at the centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {100, 100}, {400, 200, 100, 100}},
        {"half-width column on the right", {0.5f, 0}, {1, 1}, {0.5f, 0.5f}, {10, 0}, {-20, 0}, {420, 0, 380, 600}},
    };
    GameObject& canvas = MakeCanvas();
    for (const auto& c : cases) {
        GameObject& object = MakeElement(canvas, c.name);
        object.AddComponent<Image>();
        RectTransform& rect = RectTransform::Of(object);
        rect.SetAnchorMin(c.anchorMin);
        rect.SetAnchorMax(c.anchorMax);
        rect.SetPivot(c.pivot);
        rect.SetAnchoredPosition(c.anchoredPosition);
        rect.SetSizeDelta(c.sizeDelta);
        ExpectRectNear(BoundsOf(object), c.expected, c.name);
        Destroy(&object);
        test.RunFrames(1);
    }
}

// The panel's centre is 100 right of and 50 above the screen's, so it covers x 400 to 600 and y
// 200 to 300. The fill loses 10 on each axis, 5 per side.
TEST_F(RectTransformTest, ChildrenFollowTheirParentsRectangle) {
    GameObject& canvas = MakeCanvas();
    GameObject& panel = MakeElement(canvas, "panel", {200, 100}, {100, 50});
    GameObject& fill = MakeElement(panel, "fill");
    RectTransform& fillRect = RectTransform::Of(fill);
    fillRect.SetAnchorMin({0, 0});
    fillRect.SetAnchorMax({1, 1});
    fillRect.SetSizeDelta({-10, -10});
    fill.AddComponent<Image>();
    ExpectRectNear(BoundsOf(fill), {405, 205, 190, 90}, "inside the panel");

    // The panel grows around its central pivot, 50 to each side, and the fill follows without
    // being touched.
    RectTransform::Of(panel).SetSizeDelta({300, 100});
    ExpectRectNear(BoundsOf(fill), {355, 205, 290, 90}, "after the panel grew");
    // The local rectangle is measured from the pivot: half of 290 × 90 lies to its left and below.
    EXPECT_EQ(fillRect.rect(), (Rect{-145, -45, 290, 90}));
}

TEST_F(RectTransformTest, OffsetsAndEdgeInsetsAreAnotherWayToSetTheSameRectangle) {
    GameObject& canvas = MakeCanvas();
    GameObject& stretched = MakeElement(canvas, "stretched");
    stretched.AddComponent<Image>();
    RectTransform& rect = RectTransform::Of(stretched);
    rect.SetAnchorMin({0, 0});
    rect.SetAnchorMax({1, 1});
    // The minimum offset moves the lower-left corner and the maximum the upper-right one. That
    // leaves 800 - 10 - 30 = 760 by 600 - 20 - 40 = 540, with the top edge 40 down.
    rect.SetOffsetMin({10, 20});
    rect.SetOffsetMax({-30, -40});
    ExpectRectNear(BoundsOf(stretched), {10, 40, 760, 540}, "offsets");
    EXPECT_EQ(rect.offsetMin(), glm::vec2(10, 20));
    EXPECT_EQ(rect.offsetMax(), glm::vec2(-30, -40));

    GameObject& hint = MakeElement(canvas, "hint");
    hint.AddComponent<Image>();
    RectTransform& hintRect = RectTransform::Of(hint);
    // Each call settles one axis only, so placing the element fully takes one vertical and one
    // horizontal edge.
    hintRect.SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 30, 100);
    hintRect.SetInsetAndSizeFromParentEdge(RectTransform::Edge::Left, 20, 200);
    ExpectRectNear(BoundsOf(hint), {20, 30, 200, 100}, "edge insets");

    hintRect.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 50);
    EXPECT_FLOAT_EQ(hintRect.rect().width, 50);
}

TEST_F(RectTransformTest, RotationAndScaleOfTheTransformApplyToTheCorners) {
    GameObject& canvas = MakeCanvas();
    GameObject& box = MakeElement(canvas, "box", {100, 50});
    box.AddComponent<Image>();
    box.transform().SetLocalEulerAngles({0, 0, 90});
    box.transform().SetLocalScale({2, 2, 1});
    // 100 × 50 turned a quarter and doubled: 100 wide and 200 high around the centre.
    ExpectRectNear(BoundsOf(box), {350, 200, 100, 200}, "rotated and scaled");
}

// At a factor of 2 the canvas is 400 × 300 units for the same 800 × 600 pixels, so the box covers
// 200 × 100 pixels. In canvas units its corner is at (400 - 100) / 2 = 150 and (300 - 50) / 2 =
// 125.
TEST_F(RectTransformTest, TheCanvasScaleFactorShrinksTheCanvasRectangle) {
    GameObject& canvas = MakeCanvas();
    auto& scaler = canvas.AddComponent<CanvasScaler>();
    scaler.SetScaleFactorSetting(2.0f);
    GameObject& box = MakeElement(canvas, "box", {100, 50});
    box.AddComponent<Image>();
    ExpectRectNear(BoundsOf(box), {300, 250, 200, 100}, "scaled");
    EXPECT_EQ(RectTransform::Of(canvas).rect().size(), glm::vec2(400, 300));
    EXPECT_EQ(RectTransform::Of(box).canvasRect(), (Rect{150, 125, 100, 50})) << "in canvas units, y up";
}

}  // namespace
}  // namespace engine::ui
