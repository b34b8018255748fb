/*
 * Builds small scenes, runs frames on the headless render system and compares single pixels with
 * the colours the scene should give. The usual path is a scene-building lambda passed to
 * LoadScene, then RunFrames, then ScreenPixel or ReadScreen, so a change to a component shows only
 * after another frame has run. Pointers taken inside the lambda are used after LoadScene returns,
 * to read results or to alter the live scene. Probe points sit a few pixels inside or outside an
 * edge, so sizes and positions are checked along with colours. The last test draws nothing and
 * checks only the camera's coordinate conversions.
 */
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/core/LayerMask.h"
#include "engine/render/tests/RenderFixture.h"

namespace engine::testing {
namespace {

// The last argument of Sprite::Create is texels per world unit. At 1.0 a sprite of side 20 is 20
// units wide, which is 20 pixels on the fixture camera, and the 0.5 pivot centres it on its
// object.
std::shared_ptr<Sprite> SolidSprite(const Color& color, int side) {
    auto texture = std::make_shared<Texture>(side, side);
    texture->Fill(color);
    return Sprite::Create(texture, glm::vec4(0, 0, side, side), glm::vec2(0.5f), 1.0f);
}

// The sprite reaches side / 2 units from its position, so the default of 20 covers 10 pixels each
// way. The probes in the tests below rely on that size. The returned reference lets a caller set
// sorting or layer in the same statement.
SpriteRenderer& AddSprite(Scene& scene, const std::string& name, const Color& color, glm::vec3 at, int side = 20) {
    GameObject& object = scene.CreateGameObject(name);
    object.transform().SetPosition(at);
    SpriteRenderer& sprite = object.AddComponent<SpriteRenderer>();
    sprite.sprite = SolidSprite(color, side);
    return sprite;
}

using RenderSceneTest = RenderFixture;

TEST_F(RenderSceneTest, SpriteShapesAndTextAppearWhereTheCameraSeesThem) {
    const Color background(0.2f, 0.2f, 0.2f, 1.0f);
    test.LoadScene([&](Scene& scene) {
        AddCamera(scene, background);
        AddSprite(scene, "sprite", Color::Red(), {-40, 20, 0});
        ShapeRenderer& circle = scene.CreateGameObject("circle").AddComponent<ShapeRenderer>();
        circle.shape = ShapeKind::Circle;
        circle.radius = 15;
        circle.color = Color::Blue();
        circle.transform().SetPosition({40, 20, 0});
        ShapeRenderer& rect = scene.CreateGameObject("rect").AddComponent<ShapeRenderer>();
        rect.size = {30, 10};
        rect.color = Color::Green();
        rect.transform().SetPosition({0, -30, 0});
        TextRenderer& text = scene.CreateGameObject("text").AddComponent<TextRenderer>();
        text.text = "\u2588";  // full block: solid glyph
        text.style.fontSize = 40;
        text.style.color = Color(1, 1, 0, 1);
        text.style.alignment = TextAlignment::Center;
        text.style.verticalAlignment = TextVerticalAlignment::Middle;
        text.pixelsPerUnit = 1;
        text.transform().SetPosition({-50, -30, 0});
    });
    test.RunFrames(1);

    EXPECT_TRUE(NearColor(ScreenPixel(-40, 20), Color::Red()));
    // The sprite is centred on (-40, 20) and reaches 10 units, so an offset of 8 is still inside
    // it and the offset of 12 on the next line is outside.
    EXPECT_TRUE(NearColor(ScreenPixel(-40 + 8, 20 - 8), Color::Red()));
    EXPECT_TRUE(NearColor(ScreenPixel(-40 + 12, 20), background));
    EXPECT_TRUE(NearColor(ScreenPixel(40, 20), Color::Blue()));
    // The offset (12, 12) is about 17 units from the centre, beyond the radius of 15, yet each
    // coordinate alone is below 15. A circle drawn as its bounding square would fail here.
    EXPECT_TRUE(NearColor(ScreenPixel(40 + 12, 20 + 12), background));  // outside the circle, inside its square
    EXPECT_TRUE(NearColor(ScreenPixel(0, -30), Color::Green()));
    // The rectangle is 30 by 10, so it reaches 15 units sideways and 5 up or down. An offset of 14
    // is inside, and y = -37 is 7 below the centre and outside.
    EXPECT_TRUE(NearColor(ScreenPixel(14, -30), Color::Green()));
    EXPECT_TRUE(NearColor(ScreenPixel(0, -37), background));
    EXPECT_TRUE(NearColor(ScreenPixel(-50, -30), Color(1, 1, 0, 1)));
    // This is screen pixel (30, 50). The red sprite fills rows 30 to 49 in that column, so the
    // probe is the first row below it and also checks the sprite's lower edge.
    EXPECT_TRUE(NearColor(ScreenPixel(-50, 10), background));
    // Reading the screen back for the probes above must not count as rendering, so one
    // RunFrames(1) leaves the counter at 1.
    EXPECT_EQ(render->framesRendered(), 1);
}

TEST_F(RenderSceneTest, RealGlyphsCoverPartOfTheirMeasuredBox) {
    TextRenderer* text = nullptr;
    test.LoadScene([&](Scene& scene) {
        AddCamera(scene);
        text = &scene.CreateGameObject("label").AddComponent<TextRenderer>();
        text->text = "Hop";
        text->style.fontSize = 32;
        text->pixelsPerUnit = 1;
        text->transform().SetPosition({-60, 40, 0});  // top-left of the text
    });
    test.RunFrames(1);
    // With pixelsPerUnit at 1 the layout size is in screen pixels, so it can be compared directly
    // with pixel coordinates in the loop below.
    const glm::vec2 size = text->layout().size;
    ASSERT_GT(size.x, 30);
    ASSERT_GT(size.y, 30);
    const Image screen = render->ReadScreen();
    int lit = 0, litOutside = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const bool bright = PixelAt(screen, x, y).r > 0.5f;
            const glm::ivec2 topLeft = ScreenOf(-60, 40);
            // The text starts at world (-60, 40), which is pixel (20, 20), and the measured box
            // extends right and down from there. The far edges are exclusive, like the end of a
            // pixel range.
            const bool inside = x >= topLeft.x && x < topLeft.x + size.x && y >= topLeft.y && y < topLeft.y + size.y;
            if (bright) ++(inside ? lit : litOutside);
        }
    }
    EXPECT_GT(lit, 100);
    // The two bounds work together: over 100 bright pixels means something was drawn, and under 80
    // percent of the box means it has gaps as letters do, which a filled box would not.
    EXPECT_LT(lit, size.x * size.y * 0.8f);
    EXPECT_EQ(litOutside, 0);
}

TEST_F(RenderSceneTest, SortingOrderBeatsCreationOrderAndSortingLayerBeatsOrder) {
    test.LoadScene([&](Scene& scene) {
        AddCamera(scene);
        // Red is created before blue at the same place but has the higher order, so drawing in
        // creation order would leave blue on top.
        AddSprite(scene, "front", Color::Red(), {0, 0, 0}).sortingOrder = 5;
        AddSprite(scene, "back", Color::Blue(), {0, 0, 0}).sortingOrder = 1;
        SpriteRenderer& layered = AddSprite(scene, "layered", Color::Green(), {30, 0, 0});
        layered.sortingLayer = 0;
        layered.sortingOrder = 100;
        // White keeps its default sorting order and still has to cover green, whose order is 100
        // on layer 0. The layer is compared first, and the order decides only within one layer.
        AddSprite(scene, "upperLayer", Color::White(), {30, 0, 0}).sortingLayer = 1;
    });
    test.RunFrames(1);
    EXPECT_TRUE(NearColor(ScreenPixel(0, 0), Color::Red()));
    EXPECT_TRUE(NearColor(ScreenPixel(30, 0), Color::White()));
}

TEST_F(RenderSceneTest, SpriteFlipColourAndDisabledOrInactiveRenderers) {
    SpriteRenderer* flipped = nullptr;
    SpriteRenderer* hidden = nullptr;
    GameObject* inactive = nullptr;
    test.LoadScene([&](Scene& scene) {
        AddCamera(scene);
        auto texture = std::make_shared<Texture>(2, 1);
        texture->SetPixel(0, 0, Color::Red());
        texture->SetPixel(1, 0, Color::Green());
        // Point filtering keeps the two texels from blending, so each half of the enlarged sprite
        // has one pure colour to compare.
        texture->SetFilterMode(FilterMode::Point);
        GameObject& object = scene.CreateGameObject("flipped");
        // Two texels by one at scale 20 give a sprite of 40 by 20 units, so x = -10 and x = 10
        // fall in the middle of its two halves.
        object.transform().SetLocalScale({20, 20, 1});
        flipped = &object.AddComponent<SpriteRenderer>();
        flipped->sprite = Sprite::Create(texture, glm::vec4(0, 0, 2, 1), glm::vec2(0.5f), 1.0f);
        flipped->flipX = true;
        flipped->color = Color(1, 1, 1, 0.5f);
        hidden = &AddSprite(scene, "disabled", Color::Blue(), {50, 0, 0});
        hidden->SetEnabled(false);
        inactive = &AddSprite(scene, "inactive", Color::Blue(), {-50, 0, 0}).gameObject();
        inactive->SetActive(false);
    });
    test.RunFrames(1);
    // Left half shows the texture's right pixel, at half alpha over black.
    EXPECT_TRUE(NearColor(ScreenPixel(-10, 0), Color(0, 0.5f, 0, 1), 3));
    EXPECT_TRUE(NearColor(ScreenPixel(10, 0), Color(0.5f, 0, 0, 1), 3));
    EXPECT_TRUE(NearColor(ScreenPixel(50, 0), Color::Black()));
    EXPECT_TRUE(NearColor(ScreenPixel(-50, 0), Color::Black()));
    // Both renderers come back in the same scene without a reload, so their state has to be looked
    // at again for the next frame.
    hidden->SetEnabled(true);
    inactive->SetActive(true);
    test.RunFrames(1);
    EXPECT_TRUE(NearColor(ScreenPixel(50, 0), Color::Blue()));
    EXPECT_TRUE(NearColor(ScreenPixel(-50, 0), Color::Blue()));
}

TEST_F(RenderSceneTest, CullingMaskHidesLayersByName) {
    Camera* camera = nullptr;
    test.LoadScene([&](Scene& scene) {
        camera = &AddCamera(scene);
        AddSprite(scene, "ui", Color::Red(), {0, 0, 0}).gameObject().SetLayer(LayerMask::NameToLayer("UI"));
        AddSprite(scene, "default", Color::Green(), {40, 0, 0});
    });
    camera->HideLayer("UI");
    // A name that matches no layer must leave the mask alone. The green sprite on the default
    // layer would vanish if the unknown name cleared its bit.
    camera->HideLayer("No Such Layer");
    test.RunFrames(1);
    EXPECT_TRUE(NearColor(ScreenPixel(0, 0), Color::Black()));
    EXPECT_TRUE(NearColor(ScreenPixel(40, 0), Color::Green()));
    camera->ShowLayer("UI");
    test.RunFrames(1);
    EXPECT_TRUE(NearColor(ScreenPixel(0, 0), Color::Red()));
}

TEST_F(RenderSceneTest, CamerasDrawInDepthOrderAndClearFlagsKeepWhatIsBelow) {
    test.LoadScene([&](Scene& scene) {
        Camera& overlay = AddCamera(scene);
        // The overlay camera is created first but has the higher depth, so it must draw second.
        // Drawn first, its red sprite would be wiped out by the blue clear of the base camera.
        overlay.depth = 1;
        overlay.clearFlags = CameraClearFlags::Depth;
        // The masks are disjoint: the overlay sees only layer 8 and the base only layer 0. The
        // sprite on layer 8 can therefore reach the screen only through the overlay.
        overlay.cullingMask = 1u << 8;
        Camera& base = AddCamera(scene, Color::Blue());
        base.depth = 0;
        base.cullingMask = 1u << 0;
        AddSprite(scene, "on top", Color::Red(), {0, 0, 0}).gameObject().SetLayer(8);
    });
    test.RunFrames(1);
    EXPECT_TRUE(NearColor(ScreenPixel(0, 0), Color::Red()));
    EXPECT_TRUE(NearColor(ScreenPixel(50, 30), Color::Blue()));
}

TEST_F(RenderSceneTest, NoCameraGivesABlackScreen) {
    // The sprite is there so that a renderer drawing without a camera would be noticed. With no
    // camera to clear the target, the screen must still come out black.
    test.LoadScene([&](Scene& scene) { AddSprite(scene, "unseen", Color::Red(), {0, 0, 0}); });
    test.RunFrames(1);
    EXPECT_TRUE(NearColor(ScreenPixel(0, 0), Color::Black()));
}

TEST_F(RenderSceneTest, LinesStripsAndTrailsAreDrawnWithTheirWidthsAndColours) {
    LineRenderer* line = nullptr;
    TrailRenderer* trail = nullptr;
    test.LoadScene([&](Scene& scene) {
        AddCamera(scene);
        line = &scene.CreateGameObject("line").AddComponent<LineRenderer>();
        line->SetPositions({{-70, 40, 0}, {-10, 40, 0}, {-10, 0, 0}});
        line->SetWidth(6);
        line->startColor = line->endColor = Color::Green();
        trail = &scene.CreateGameObject("trail").AddComponent<TrailRenderer>();
        trail->transform().SetPosition({10, -40, 0});
        trail->startWidth = trail->endWidth = 6;
        trail->startColor = trail->endColor = Color::Red();
        trail->time = 1.0f;
    });
    // This frame lets the trail record its starting point before the object moves. The second
    // frame adds the new position, which makes the two points expected below and a segment from x
    // = 10 to x = 70.
    test.RunFrames(1);
    trail->transform().SetPosition({70, -40, 0});
    test.RunFrames(1);
    EXPECT_TRUE(NearColor(ScreenPixel(-40, 40), Color::Green()));
    EXPECT_TRUE(NearColor(ScreenPixel(-10, 20), Color::Green()));
    // The line is 6 wide, so it reaches 3 units to either side of y = 40, and y = 45 lies clear of
    // it.
    EXPECT_TRUE(NearColor(ScreenPixel(-40, 45), Color::Black()));
    EXPECT_TRUE(NearColor(ScreenPixel(40, -40), Color::Red()));
    EXPECT_EQ(trail->positionCount(), 2);
    // After its lifetime without movement the trail is gone.
    test.RunFrames(90);
    // The 90 frames must add up to more than the trail's lifetime of one second. A single point
    // remains afterwards, and one point gives no segment to draw.
    EXPECT_EQ(trail->positionCount(), 1);
    EXPECT_TRUE(NearColor(ScreenPixel(40, -40), Color::Black()));
}

TEST_F(RenderSceneTest, PerspectiveCameraDrawsDepthTestedMeshes) {
    test.LoadScene([&](Scene& scene) {
        Camera& camera = AddCamera(scene);
        camera.orthographic = false;
        camera.fieldOfView = 60;
        MeshRenderer& near = scene.CreateGameObject("near").AddComponent<MeshRenderer>();
        near.mesh = std::make_shared<Mesh>(Mesh::Cube());
        near.color = Color::Red();
        near.transform().SetPosition({0, 0, 0});
        near.transform().SetLocalScale({2, 2, 2});
        // Drawn later but farther away: hidden where the near cube is.
        MeshRenderer& far = scene.CreateGameObject("far").AddComponent<MeshRenderer>();
        far.mesh = std::make_shared<Mesh>(Mesh::Quad());
        far.color = Color::Green();
        far.transform().SetPosition({0, 0, 5});
        far.transform().SetLocalScale({10, 10, 1});
        far.sortingOrder = 1;
    });
    test.RunFrames(1);
    // ScreenPixel maps world points for the orthographic set-up only, so the perspective picture
    // is probed by pixel coordinates instead, all on one read-back.
    const Image screen = render->ReadScreen();
    EXPECT_TRUE(NearColor(PixelAt(screen, kWidth / 2, kHeight / 2), Color::Red()));
    // With unit meshes and a vertical view of 60 degrees, the cube's front face is 9 units away
    // and reaches about 12 pixels from the centre. The quad, 15 units away, reaches about 35, so
    // 30 pixels hits only the quad.
    EXPECT_TRUE(NearColor(PixelAt(screen, kWidth / 2 + 30, kHeight / 2), Color::Green()));
    EXPECT_TRUE(NearColor(PixelAt(screen, 2, 2), Color::Black()));
}

TEST_F(RenderSceneTest, PolygonTriangulationFillsConcaveShapes) {
    // An L shape: the notch at the top right stays empty.
    const std::vector<glm::vec2> ell = {{-20, -20}, {20, -20}, {20, 0}, {0, 0}, {0, 20}, {-20, 20}};
    // A simple polygon of n corners splits into n - 2 triangles. Six corners give four triangles,
    // with three entries each, which makes 12.
    EXPECT_EQ(ShapeRenderer::Triangulate(ell).size(), 12u);
    // Points on one straight line enclose no area, so the result is empty rather than a set of
    // flat triangles.
    EXPECT_TRUE(ShapeRenderer::Triangulate({{0, 0}, {1, 1}, {2, 2}}).empty());
    test.LoadScene([&](Scene& scene) {
        AddCamera(scene);
        ShapeRenderer& shape = scene.CreateGameObject("ell").AddComponent<ShapeRenderer>();
        shape.shape = ShapeKind::Polygon;
        shape.points = ell;
        shape.color = Color::Green();
    });
    test.RunFrames(1);
    EXPECT_TRUE(NearColor(ScreenPixel(-10, 10), Color::Green()));
    EXPECT_TRUE(NearColor(ScreenPixel(10, -10), Color::Green()));
    EXPECT_TRUE(NearColor(ScreenPixel(10, 10), Color::Black()));
}

TEST_F(RenderSceneTest, ScreenAndWorldPointsRoundTrip) {
    Camera* camera = nullptr;
    test.LoadScene([&](Scene& scene) { camera = &AddCamera(scene); });
    // The camera is found through the main camera tag that AddCamera sets. No frame has run yet,
    // so neither this lookup nor the conversions below may depend on rendering.
    EXPECT_EQ(Camera::main(), camera);
    const glm::vec3 screen = camera->WorldToScreenPoint({10, -20, 0});
    EXPECT_NEAR(screen.x, kWidth / 2 + 10, 1e-3);
    // Screen y counts from the bottom here, unlike ScreenOf: world y = -20 gives 40, where
    // ScreenOf would give 80. The z value is the distance in front of the camera, 0 - (-10) = 10.
    EXPECT_NEAR(screen.y, kHeight / 2 - 20, 1e-3);
    EXPECT_NEAR(screen.z, 10, 1e-3);
    camera->orthographic = false;
    // In perspective the depth decides how far along the view ray the point lies, so z = 10 must
    // be passed in. From a camera at z = -10 it lands on the plane z = 0.
    const glm::vec3 world = camera->ScreenToWorldPoint({30, 100, 10});
    const glm::vec3 back = camera->WorldToScreenPoint(world);
    EXPECT_NEAR(back.x, 30, 1e-2);
    EXPECT_NEAR(back.y, 100, 1e-2);
    EXPECT_NEAR(world.z, 0, 1e-3);
}

}  // namespace
}  // namespace engine::testing
