/*
 * The tests build small canvases, run one frame and compare single pixels with the colours
 * expected there. They cover the whole path from UI components to the screen, a canvas sent to a
 * camera's render texture, and a hand-filled draw list given straight to the renderer. One test
 * draws nothing and instead checks that UI text measuring agrees with the render side's own
 * layout. Sample points are picked just inside and just outside an edge, so a wrong size, offset
 * or scale changes a colour.
 */
#include "engine/render/FontTextMeasurer.h"
#include "engine/render/UiRenderer.h"
#include "engine/render/tests/RenderFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace engine::testing {
namespace {

using UiRenderTest = RenderFixture;

// Elements must be created under the returned object, since their placement is relative to the
// canvas.
GameObject& MakeCanvas(Scene& scene, const std::string& name) {
    GameObject& object = scene.CreateGameObject(name);
    object.AddComponent<ui::Canvas>();
    return object;
}

// Centred on the parent unless moved; y of the anchored position is up.
GameObject& MakeElement(GameObject& parent, const std::string& name, glm::vec2 size, glm::vec2 at = {0, 0}) {
    // The object is returned by reference so that a caller can chain AddComponent onto it.
    GameObject& object = GameObject::Create(name, &parent);
    ui::RectTransform& rect = ui::RectTransform::Of(object);
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(at);
    return object;
}

TEST_F(UiRenderTest, CanvasWithImageTextAndButtonIsDrawnOverTheScene) {
    // A 2x2 texture: green on the left column, white on the right; tinted by nothing.
    auto texture = std::make_shared<Texture>(2, 2);
    // Point filtering keeps the two columns as hard halves; blending would mix green and white
    // around the middle and tint the samples.
    texture->SetFilterMode(FilterMode::Point);
    // Both rows get the same colours, so the test does not depend on which way up the picture is
    // drawn.
    for (int y = 0; y < 2; ++y) {
        texture->SetPixel(0, y, Color::Green());
        texture->SetPixel(1, y, Color::White());
    }
    test.LoadScene([&](Scene& scene) {
        AddCamera(scene, Color::Blue());
        GameObject& canvas = MakeCanvas(scene, "Canvas");
        // The picture spans x -70 to -30 and y 30 to 50. Its halves meet at x = -50, so the
        // samples at -60 and -40 sit in the middle of the green and the white half.
        MakeElement(canvas, "Picture", {40, 20}, {-50, 40})
            .AddComponent<ui::Image>()
            .SetSprite(ui::Sprite::FromTexture("picture", UiRenderer::TextureRefOf(texture)));
        GameObject& button = MakeElement(canvas, "Play", {60, 20}, {0, -40});
        button.AddComponent<ui::Image>().SetColor({1, 0, 0, 1});
        button.AddComponent<ui::Button>();
        ui::Text& label = MakeElement(canvas, "Label", {60, 40}, {40, 20}).AddComponent<ui::Text>();
        // U+2588 is the full block: it fills its cell, so the sample at the label's centre hits
        // solid colour instead of a gap in a letter.
        label.SetText("\u2588");
        label.SetFontSize(30);
        label.SetColor({1, 1, 0, 1});
        label.SetAlignment(ui::UiTextAlignment::Center);
        MakeElement(canvas, "Lost", {20, 20}, {-50, -40})
            .AddComponent<ui::Image>()
            .SetSprite(ui::Sprite::FromTexture("lost", UiRenderer::LoadTextureRef("/nonexistent/lost.png")));
    });
    test.RunFrames(1);
    // UI positions: y up from the screen centre, as world points on the fixture camera.
    EXPECT_TRUE(NearColor(ScreenPixel(-60, 40), Color::Green()));
    EXPECT_TRUE(NearColor(ScreenPixel(-40, 40), Color::White()));
    EXPECT_TRUE(NearColor(ScreenPixel(0, -40), Color::Red()));
    // The button is 60 wide around x = 0 and so ends at 30: 25 is still red, 35 is already
    // background.
    EXPECT_TRUE(NearColor(ScreenPixel(25, -40), Color::Red()));
    EXPECT_TRUE(NearColor(ScreenPixel(35, -40), Color::Blue()));
    EXPECT_TRUE(NearColor(ScreenPixel(40, 20), Color(1, 1, 0, 1)));
    // The label spans x 10 to 70, the picture ends at x = -30 and the button at y = -30, so
    // nothing covers the centre.
    EXPECT_TRUE(NearColor(ScreenPixel(0, 0), Color::Blue()));
    // The missing picture shows as the UI's placeholder, and was reported.
    EXPECT_FALSE(NearColor(ScreenPixel(-50, -40), Color::Blue()));
    EXPECT_TRUE(test.log().Contains("/nonexistent/lost.png"));
}

TEST_F(UiRenderTest, UiMeasuresTextWithTheRenderFonts) {
    ui::TextStyle style;
    style.fontName = "DejaVuSans";
    style.fontSize = 20;
    style.characterSpacing = 10;  // a tenth of an em: 2 pixels
    TextStyle expected;
    expected.fontSize = 20;
    expected.characterSpacing = 2;
    // The comparison is exact, so both sides have to use the same font, size and spacing in
    // pixels.
    EXPECT_EQ(ui::UiSystem::textMeasurer().Measure("Jolly", style), TextLayout::Measure("Jolly", expected));
    const auto boxes = ui::UiSystem::textMeasurer().LayoutCharacters("a b\nc", style);
    // The line break gets a box of its own, so box indices follow the characters: a, space, b,
    // break, c.
    ASSERT_EQ(boxes.size(), 5u);
    EXPECT_EQ(boxes[3].byteOffset, 3u);  // the line break
    EXPECT_EQ(boxes[3].min.x, boxes[3].max.x);
    EXPECT_EQ(boxes[4].line, 1);
    // A new line starts again at x = 0 instead of carrying on from the line before.
    EXPECT_EQ(boxes[4].min.x, 0);
    EXPECT_GT(boxes[2].min.x, boxes[1].min.x);
}

TEST_F(UiRenderTest, CameraCanvasIsDrawnIntoItsCamerasTarget) {
    auto target = std::make_shared<RenderTexture>(40, 40);
    test.LoadScene([&](Scene& scene) {
        Camera& camera = AddCamera(scene, Color::Black());
        camera.targetTexture = target;
        GameObject& canvasObject = MakeCanvas(scene, "Cells");
        ui::Canvas& canvas = *canvasObject.GetComponent<ui::Canvas>();
        canvas.SetRenderMode(ui::UiRenderMode::ScreenSpaceCamera);
        canvas.SetWorldCamera(&camera.gameObject());
        // The cell covers 10 to 30 on both axes of the 40x40 target, so (20, 20) is inside it and
        // (3, 3) shows the camera's background.
        MakeElement(canvasObject, "Cell", {20, 20}).AddComponent<ui::Image>().SetColor({0, 1, 0, 1});
    });
    test.RunFrames(1);
    const Image image = target->ReadPixels(PixelFormat::RGBA32);
    EXPECT_TRUE(NearColor(PixelAt(image, 20, 20), Color::Green()));
    EXPECT_TRUE(NearColor(PixelAt(image, 3, 3), Color::Black()));
    // Not on the screen.
    EXPECT_TRUE(NearColor(ScreenPixel(0, 0), Color::Black()));
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

// A hand-made canvas laid out for 80x60, drawn on the 160x120 screen: everything doubles.
TEST_F(UiRenderTest, DrawListClipsScalesAndDrawsTrianglesAndTextRuns) {
    ui::UiDrawCanvas canvas;
    canvas.targetSize = {80, 60};
    ui::UiDrawCommand clipped;
    // Doubled, the quad covers (0, 0)-(80, 60) on the screen. The three black samples at (10, 10),
    // (70, 30) and (40, 45) all lie within that, so the clip alone can keep them black.
    clipped.quad.corners[0] = {0, 0};
    clipped.quad.corners[1] = {40, 0};
    clipped.quad.corners[2] = {40, 30};
    clipped.quad.corners[3] = {0, 30};
    clipped.quad.color = {1, 0, 0, 1};
    // The rectangle is x, y, width, height, not two corners.
    clipped.clip = ui::UiPixelRect{10, 10, 20, 10};
    canvas.commands.push_back(clipped);
    ui::UiDrawCommand triangle;
    // Doubled, the corners are (120, 80), (160, 80) and (160, 120). The slanted edge keeps points
    // with x - 120 > y - 80: (155, 110) gives 35 > 30 and is inside, (125, 110) gives 5 > 30 and
    // is not.
    triangle.quad.triangles = {{{60, 40}, {0, 0}, {0, 1, 0, 1}}, {{80, 40}, {0, 0}, {0, 1, 0, 1}},
                               {{80, 60}, {0, 0}, {0, 1, 0, 1}}};
    canvas.commands.push_back(triangle);
    ui::UiDrawCommand run;
    run.kind = ui::UiDrawCommand::Kind::Text;
    run.text.text = "\u2588";
    run.text.fontSize = 15;
    run.text.color = {1, 1, 0, 1};
    run.text.alignment = ui::UiTextAlignment::Center;
    run.text.rect = {0, 40, 40, 20};
    canvas.commands.push_back(run);
    // The callback captures the canvas by reference, so the canvas has to be alive whenever the
    // pass runs.
    render->AddScreenPass(100, "test canvas",
                          [&](DrawBatch& batch, glm::ivec2 size) { UiRenderer::DrawCanvas(canvas, batch, size); });
    // An empty scene draws nothing of its own that could hide or imitate the canvas colours.
    test.LoadScene([&](Scene&) {});
    test.RunFrames(1);
    const Image screen = render->ReadScreen();
    // Clip (10, 10)-(30, 20) in canvas pixels is (20, 20)-(60, 40) on the screen.
    EXPECT_TRUE(NearColor(PixelAt(screen, 40, 30), Color::Red()));
    EXPECT_TRUE(NearColor(PixelAt(screen, 10, 10), Color::Black()));
    EXPECT_TRUE(NearColor(PixelAt(screen, 70, 30), Color::Black()));
    EXPECT_TRUE(NearColor(PixelAt(screen, 40, 45), Color::Black()));
    // The triangle's right-angle corner is at the bottom-right of the screen.
    EXPECT_TRUE(NearColor(PixelAt(screen, 155, 110), Color::Green()));
    EXPECT_TRUE(NearColor(PixelAt(screen, 125, 110), Color::Black()));
    // The text run is centred in (0, 80)-(80, 120).
    EXPECT_TRUE(NearColor(PixelAt(screen, 40, 100), Color(1, 1, 0, 1)));
}

}  // namespace
}  // namespace engine::testing
