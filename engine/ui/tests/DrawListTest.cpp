/*
 * Builds small UI trees, turns them into a draw list and compares the resulting canvases and
 * commands with worked values. Elements are placed from the centre of the canvas with y upwards,
 * while the listed rectangles run from the top left with y downwards. Where a test changes a
 * component it builds a new list, because an earlier list is a snapshot. CommandsOf narrows a list
 * to one object, which lets several elements share a canvas without disturbing each other's
 * checks.
 */
#include "UiFixture.h"

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/ProceduralImage.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Text.h"

#include <cmath>

namespace engine::ui {
namespace {

using DrawListTest = UiFixture;
using Kind = UiDrawCommand::Kind;

constexpr glm::vec4 kRed{1, 0, 0, 1};
constexpr glm::vec4 kBlue{0, 0, 1, 1};

// Makes a sprite from a bare texture description. The id is what the tests look for in the quads;
// no pixels are needed.
std::shared_ptr<const Sprite> TestSprite(UiTextureId id) {
    TextureRef texture;
    texture.id = id;
    texture.width = 64;
    texture.height = 32;
    texture.name = "test";
    return Sprite::FromTexture("test", texture);
}

TEST_F(DrawListTest, ACanvasWithAnImageATextAndAButtonListsThemInTreeOrder) {
    GameObject& canvas = MakeCanvas("Main", 3);
    GameObject& background = MakeElement(canvas, "Background", {800, 600});
    auto& image = background.AddComponent<Image>();
    image.SetColor(kBlue);
    image.SetSprite(TestSprite(7));
    GameObject& title = MakeElement(canvas, "Title", {400, 60}, {0, 200});
    auto& text = title.AddComponent<Text>();
    text.SetText("Jolly");
    text.SetFont("DejaVuSans");
    text.SetFontSize(40);
    text.SetColor({1, 1, 1, 1});
    text.SetAlignment(UiTextAlignment::Center);
    text.SetCharacterSpacing(5);
    GameObject& buttonObject = MakeElement(canvas, "Play", {200, 80}, {0, -100});
    buttonObject.AddComponent<Image>().SetColor(kRed);
    buttonObject.AddComponent<Button>();
    GameObject& label = MakeElement(buttonObject, "Label", {200, 80});
    label.AddComponent<Text>().SetText("Play");
    test.RunFrames(1);

    const UiDrawList list = UiSystem::BuildDrawList();
    ASSERT_EQ(list.canvases.size(), 1u);
    const UiDrawCanvas& drawn = list.canvases[0];
    EXPECT_EQ(drawn.name, "Main");
    EXPECT_EQ(drawn.sortingOrder, 3);
    EXPECT_EQ(drawn.targetSize, kScreen);
    // One command each for the background, the title, the button's image and its label. The Button
    // component adds none of its own.
    ASSERT_EQ(drawn.commands.size(), 4u);

    const UiDrawCommand& back = drawn.commands[0];
    EXPECT_EQ(back.kind, Kind::Quad);
    EXPECT_EQ(back.sourceObjectId, background.instanceId());
    EXPECT_EQ(back.quad.texture, 7u);
    EXPECT_EQ(back.quad.color, kBlue);
    ExpectRectNear(back.quad.bounds, {0, 0, 800, 600}, "background");
    // Corners 0 and 2 are diagonally opposite, so together they pin down the whole unrotated quad.
    EXPECT_EQ(back.quad.corners[0], glm::vec2(0, 0));
    EXPECT_EQ(back.quad.corners[2], glm::vec2(800, 600));

    const UiDrawCommand& titleRun = drawn.commands[1];
    EXPECT_EQ(titleRun.kind, Kind::Text);
    EXPECT_EQ(titleRun.text.text, "Jolly");
    EXPECT_EQ(titleRun.text.fontName, "DejaVuSans");
    EXPECT_FLOAT_EQ(titleRun.text.fontSize, 40);
    EXPECT_EQ(titleRun.text.alignment, UiTextAlignment::Center);
    EXPECT_FLOAT_EQ(titleRun.text.characterSpacing, 5);
    // The title's centre is 200 above the screen centre, at y = 300 - 200 = 100, and half its
    // height of 60 puts the top at 70.
    ExpectRectNear(titleRun.text.rect, {200, 70, 400, 60}, "title");

    const UiDrawCommand& buttonQuad = drawn.commands[2];
    EXPECT_EQ(buttonQuad.sourceObjectId, buttonObject.instanceId());
    // Texture 0 stands for an image without a sprite, which draws as plain colour.
    EXPECT_EQ(buttonQuad.quad.texture, 0u);
    EXPECT_EQ(buttonQuad.quad.color, kRed) << "the normal state tint is white";
    // An offset of -100 moves the centre down to y = 400, so the top edge is at 400 - 40 = 360.
    ExpectRectNear(buttonQuad.quad.bounds, {300, 360, 200, 80}, "button");
    EXPECT_EQ(drawn.commands[3].text.text, "Play");
}

TEST_F(DrawListTest, CanvasesAreListedBySortingOrderAndOverridingNestedCanvasesSplitOff) {
    GameObject& top = MakeCanvas("Top", 10);
    MakeElement(top, "a").AddComponent<Image>();
    GameObject& bottom = MakeCanvas("Bottom", 1);
    MakeElement(bottom, "b").AddComponent<Image>();
    GameObject& popup = MakeElement(bottom, "Popup");
    auto& popupCanvas = popup.AddComponent<Canvas>();
    popupCanvas.SetOverrideSorting(true);
    popupCanvas.SetSortingOrder(20);
    MakeElement(popup, "c").AddComponent<Image>();
    GameObject& inline_ = MakeElement(bottom, "Inline");
    inline_.AddComponent<Canvas>().SetSortingOrder(99);  // not overriding: drawn with its root
    MakeElement(inline_, "d").AddComponent<Image>();

    // This test runs no frame and no layout pass of its own, so building the list has to work from
    // the tree as it stands.
    const UiDrawList list = UiSystem::BuildDrawList();
    // Four canvases give three entries, because Inline's image joins Bottom's commands and its
    // order of 99 is ignored. The rest sort as 1, 10, 20.
    ASSERT_EQ(list.canvases.size(), 3u);
    EXPECT_EQ(list.canvases[0].name, "Bottom");
    EXPECT_EQ(list.canvases[0].commands.size(), 2u);
    EXPECT_EQ(list.canvases[1].name, "Top");
    EXPECT_EQ(list.canvases[2].name, "Popup");
    EXPECT_EQ(list.canvases[2].sortingOrder, 20);

    // Moves Top past Popup's 20, which shows that the order is taken afresh on each build.
    top.GetComponent<Canvas>()->SetSortingOrder(30);
    EXPECT_EQ(UiSystem::BuildDrawList().canvases.back().name, "Top");

    inline_.GetComponent<Canvas>()->SetEnabled(false);
    popupCanvas.SetEnabled(false);
    const UiDrawList hidden = UiSystem::BuildDrawList();
    ASSERT_EQ(hidden.canvases.size(), 2u) << "a disabled canvas hides what is under it";
    // Only \"b\" is left in Bottom: \"d\" went with Inline, and Popup lost its entry altogether.
    EXPECT_EQ(hidden.canvases[0].commands.size(), 1u);
}

TEST_F(DrawListTest, CanvasGroupAlphasMultiplyIntoTheColour) {
    GameObject& canvas = MakeCanvas();
    GameObject& outer = MakeElement(canvas, "outer");
    outer.AddComponent<CanvasGroup>().SetAlpha(0.5f);
    GameObject& inner = MakeElement(outer, "inner");
    auto& innerGroup = inner.AddComponent<CanvasGroup>();
    innerGroup.SetAlpha(0.5f);
    GameObject& box = MakeElement(inner, "box");
    box.AddComponent<Image>().SetColor({1, 0, 0, 0.8f});

    // An element made without a size is 100 wide.
    EXPECT_FLOAT_EQ(BoundsOf(box).width, 100);
    // The image's own alpha times both groups: 0.8 × 0.5 × 0.5 = 0.2.
    EXPECT_NEAR(CommandsOf(UiSystem::BuildDrawList(), box).at(0).quad.color.a, 0.2f, 1e-6f);

    innerGroup.SetIgnoreParentGroups(true);
    // The outer group drops out, leaving 0.8 × 0.5 = 0.4.
    EXPECT_NEAR(CommandsOf(UiSystem::BuildDrawList(), box).at(0).quad.color.a, 0.4f, 1e-6f);

    innerGroup.SetAlpha(0.0f);
    EXPECT_TRUE(CommandsOf(UiSystem::BuildDrawList(), box).empty()) << "a fully faded sub-tree draws nothing";

    inner.SetActive(false);
    // Restores the alpha so that only the inactive object can explain the empty result.
    innerGroup.SetAlpha(1.0f);
    EXPECT_TRUE(CommandsOf(UiSystem::BuildDrawList(), box).empty()) << "inactive objects draw nothing";
}

TEST_F(DrawListTest, AMissingSpriteLogsOnceAndDrawsAVisiblePlaceholder) {
    GameObject& canvas = MakeCanvas();
    GameObject& icon = MakeElement(canvas, "Icon", {50, 50});
    auto& image = icon.AddComponent<Image>();
    image.SetColor({0.2f, 0.3f, 0.4f, 0.5f});
    image.SetSprite(Sprite::Missing("icons/star"));
    GameObject& raw = MakeElement(canvas, "Raw", {50, 50});
    raw.AddComponent<RawImage>().SetTexture(TextureRef::Missing("thumbs/7.jpg"));

    // The list is thrown away. This build and the two below meet the same missing textures, which
    // makes the log counts of 1 further down meaningful.
    UiSystem::BuildDrawList();
    const auto commands = CommandsOf(UiSystem::BuildDrawList(), icon);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_TRUE(commands[0].quad.placeholder);
    EXPECT_EQ(commands[0].quad.texture, 0u);
    EXPECT_EQ(commands[0].quad.color, glm::vec4(1, 0, 1, 0.5f)) << "magenta, keeping the alpha";
    EXPECT_TRUE(CommandsOf(UiSystem::BuildDrawList(), raw).at(0).quad.placeholder);
    EXPECT_EQ(test.log().Count(LogLevel::Error, "icons/star"), 1);
    EXPECT_EQ(test.log().Count(LogLevel::Error, "thumbs/7.jpg"), 1);

    // A usable sprite must clear the placeholder, so the missing state may not stick to the image.
    image.SetSprite(TestSprite(3));
    EXPECT_FALSE(CommandsOf(UiSystem::BuildDrawList(), icon).at(0).quad.placeholder);
}

// Sums the areas of a triangle list, three vertices at a time, as half the cross product of two
// edges. The absolute value makes the winding irrelevant, and overlapping triangles count twice,
// so a matching sum also speaks against overlaps. Corners (0, 0), (10, 0), (0, 10) give 50. The
// bound i + 2 < size copes with an empty list without unsigned wraparound.
float TriangleArea(const std::vector<UiVertex>& v) {
    float area = 0.0f;
    for (size_t i = 0; i + 2 < v.size(); i += 3) {
        const glm::vec2 a = v[i + 1].position - v[i].position;
        const glm::vec2 b = v[i + 2].position - v[i].position;
        area += std::abs(a.x * b.y - a.y * b.x) * 0.5f;
    }
    return area;
}

struct FillCase {
    const char* name;
    Image::FillMethod method;
    // Its meaning depends on the method: 0 is the left for horizontal fills but the bottom for
    // vertical ones, and radial fills use Origin360.
    int origin;
    bool clockwise;
    float amount;
    UiPixelRect expectedBounds;  // of the triangles
};

// The bounds show which part survives, the area how much. From the right, 30 % keeps x 420 to 450;
// from the bottom, 25 % keeps y 325 to 350. Three eighths clockwise from the bottom is 135°: the
// whole lower left quarter and half of the upper left one, so the bounds are the full left half,
// 50 × 100, though the area is only 3750.
TEST_F(DrawListTest, FilledImagesAreCutToTheirFillAmount) {
    // A 100 × 100 image at (350, 250).
    const FillCase cases[] = {
        {"horizontal from the left", Image::FillMethod::Horizontal, 0, true, 0.3f, {350, 250, 30, 100}},
        {"horizontal from the right", Image::FillMethod::Horizontal, 1, true, 0.3f, {420, 250, 30, 100}},
        {"vertical from the bottom", Image::FillMethod::Vertical, 0, true, 0.25f, {350, 325, 100, 25}},
        {"radial quarter from the top, clockwise", Image::FillMethod::Radial360,
         static_cast<int>(Image::Origin360::Top), true, 0.25f, {400, 250, 50, 50}},
        {"radial quarter from the top, anticlockwise", Image::FillMethod::Radial360,
         static_cast<int>(Image::Origin360::Top), false, 0.25f, {350, 250, 50, 50}},
        {"radial three eighths from the bottom", Image::FillMethod::Radial360,
         static_cast<int>(Image::Origin360::Bottom), true, 0.375f, {350, 250, 50, 100}},
    };
    GameObject& canvas = MakeCanvas();
    for (const auto& c : cases) {
        GameObject& ring = MakeElement(canvas, c.name);
        auto& image = ring.AddComponent<Image>();
        image.SetSprite(TestSprite(5));
        image.SetType(Image::Type::Filled);
        image.SetFillMethod(c.method);
        image.SetFillOrigin(c.origin);
        image.SetFillClockwise(c.clockwise);
        image.SetFillAmount(c.amount);
        const auto commands = CommandsOf(UiSystem::BuildDrawList(), ring);
        ASSERT_EQ(commands.size(), 1u) << c.name;
        const auto& triangles = commands[0].quad.triangles;
        ASSERT_FALSE(triangles.empty()) << c.name;
        // For a square, the share of the angle equals the share of the area only at whole eighths
        // of a turn. New radial cases need such amounts or another expected area.
        EXPECT_NEAR(TriangleArea(triangles), 10000.0f * c.amount, 0.5f) << c.name;
        // Starts the box at a real vertex, which the assertion above guarantees, so no artificial
        // limits are needed.
        glm::vec2 low = triangles[0].position, high = low;
        for (const auto& v : triangles) {
            low = glm::min(low, v.position);
            high = glm::max(high, v.position);
            // Texture coordinates must follow position, so that a fill crops the picture and does
            // not squeeze it: the cut at x = 380 has u = 0.3.
            EXPECT_NEAR(v.uv.x, (v.position.x - 350) / 100, 1e-5f) << c.name;
            EXPECT_NEAR(v.uv.y, (v.position.y - 250) / 100, 1e-5f) << c.name;
        }
        ExpectRectNear({low.x, low.y, high.x - low.x, high.y - low.y}, c.expectedBounds, c.name);
        Destroy(&ring);
        test.RunFrames(1);
    }
}

TEST_F(DrawListTest, EmptyAndFullFillsDrawNothingAndAPlainQuad) {
    GameObject& canvas = MakeCanvas();
    GameObject& ring = MakeElement(canvas, "ring");
    auto& image = ring.AddComponent<Image>();
    image.SetType(Image::Type::Filled);
    image.SetFillAmount(0.0f);
    // A zero fill yields no command at all, not a command with an empty shape.
    EXPECT_TRUE(CommandsOf(UiSystem::BuildDrawList(), ring).empty());
    image.SetFillAmount(1.0f);
    const auto commands = CommandsOf(UiSystem::BuildDrawList(), ring);
    ASSERT_EQ(commands.size(), 1u);
    // A full fill needs no cutting, and an empty triangle list means the quad is drawn from its
    // corners.
    EXPECT_TRUE(commands[0].quad.triangles.empty());
}

struct RoundedCase {
    const char* name;
    float radius;
    // Zero means a filled shape, anything above it an outline of that width.
    float border;
    float expectedArea;  // of a 200 × 100 image
};

TEST_F(DrawListTest, ProceduralImagesDrawRoundedRectanglesAndOutlines) {
    // Rounding four corners of radius r removes (4 - π)r², about 124 for r = 12. A radius of 80 is
    // capped at 50, hence 2500 in the third case. A 6 wide outline subtracts an inner rectangle of
    // 188 × 88, whose corner radius is 12 - 6 = 6, hence 36.
    constexpr float kPi = 3.14159265f;
    // Eight segments per quarter circle fall short of the true arc area by about 1 %.
    const RoundedCase cases[] = {
        {"square corners, filled", 0, 0, 20000},
        {"rounded, filled", 12, 0, 20000 - (4 - kPi) * 144},
        {"radius capped at half the height", 80, 0, 20000 - (4 - kPi) * 2500},
        {"outline with square corners", 0, 6, 20000 - 188 * 88},
        {"rounded outline", 12, 6, (20000 - (4 - kPi) * 144) - (188 * 88 - (4 - kPi) * 36)},
    };
    GameObject& canvas = MakeCanvas();
    for (const auto& c : cases) {
        GameObject& box = MakeElement(canvas, c.name, {200, 100});
        auto& image = box.AddComponent<ProceduralImage>();
        image.SetRadius(c.radius);
        image.SetBorderWidth(c.border);
        image.SetColor(kRed);
        const auto commands = CommandsOf(UiSystem::BuildDrawList(), box);
        ASSERT_EQ(commands.size(), 1u) << c.name;
        const auto& quad = commands[0].quad;
        // A shape without triangles is a plain rectangle, so its area comes from the bounds.
        const float area = quad.triangles.empty() ? quad.bounds.width * quad.bounds.height : TriangleArea(quad.triangles);
        // The tolerance is relative: the rounded outline, about 3363 in area, may be off by about
        // 34.
        EXPECT_NEAR(area, c.expectedArea, c.expectedArea * 0.01f) << c.name;
        // The bounds stay those of the whole element, whatever the radius or border cuts away.
        ExpectRectNear(quad.bounds, {300, 250, 200, 100}, c.name);
        for (const auto& v : quad.triangles) EXPECT_EQ(v.color, kRed) << c.name;
        Destroy(&box);
        test.RunFrames(1);
    }
}

TEST_F(DrawListTest, AMaskClipsWhatIsDrawnBelowIt) {
    GameObject& canvas = MakeCanvas();
    GameObject& viewport = MakeElement(canvas, "viewport", {200, 100});
    viewport.AddComponent<RectMask2D>();
    // Four times as high as the viewport, so it sticks out above and below the mask.
    GameObject& content = MakeElement(viewport, "content", {200, 400});
    content.AddComponent<Image>();
    GameObject& outside = MakeElement(canvas, "outside");
    outside.AddComponent<Image>();

    const UiDrawList list = UiSystem::BuildDrawList();
    const auto clipped = CommandsOf(list, content).at(0);
    ASSERT_TRUE(clipped.clip.has_value());
    // The clip is the viewport's rectangle, not the content's, which would start at y = 100.
    ExpectRectNear(*clipped.clip, {300, 250, 200, 100}, "clip");
    EXPECT_FALSE(CommandsOf(list, outside).at(0).clip.has_value());
}

TEST_F(DrawListTest, CameraCanvasesCarryTheirCameraAndTargetAndComeBeforeOverlays) {
    GameObject& camera = GameObject::Create("CollageCamera");
    // By sorting order alone the overlay at -5 would precede the collage at 50, so the expected
    // order can only come from the render mode.
    GameObject& overlay = MakeCanvas("Overlay", -5);
    MakeElement(overlay, "o").AddComponent<Image>();
    GameObject& collage = MakeCanvas("Collage", 50);
    auto& collageCanvas = *collage.GetComponent<Canvas>();
    collageCanvas.SetRenderMode(UiRenderMode::ScreenSpaceCamera);
    collageCanvas.SetWorldCamera(&camera);
    // Replaces the screen size as the area that this canvas is laid out in.
    collageCanvas.SetTargetSize(glm::vec2(1080, 1080));
    GameObject& cell = MakeElement(collage, "cell");
    RectTransform::Of(cell).SetAnchorMin({0, 0});
    RectTransform::Of(cell).SetAnchorMax({0.5f, 1});
    // With stretched anchors the size delta is added to the anchored area, so zero makes the cell
    // fill it exactly: half of 1080 in width, all of it in height.
    RectTransform::Of(cell).SetSizeDelta({0, 0});
    cell.AddComponent<Image>();

    const UiDrawList list = UiSystem::BuildDrawList();
    ASSERT_EQ(list.canvases.size(), 2u);
    EXPECT_EQ(list.canvases[0].name, "Collage");
    EXPECT_EQ(list.canvases[0].cameraObjectId, camera.instanceId());
    EXPECT_EQ(list.canvases[0].targetSize, glm::vec2(1080, 1080));
    ExpectRectNear(CommandsOf(list, cell).at(0).quad.bounds, {0, 0, 540, 1080}, "cell");
    EXPECT_EQ(list.canvases[1].name, "Overlay");
}

}  // namespace
}  // namespace engine::ui
