#include "engine/render/DrawBatch.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/render/tests/RenderFixture.h"

#include <cmath>
#include <functional>
#include <optional>
#include <string>

namespace engine::testing {
namespace {

std::shared_ptr<Texture> Filled(int side, const Color& color) {
    auto texture = std::make_shared<Texture>(side, side);
    texture->Fill(color);
    return texture;
}

using DrawBatchTest = RenderFixture;

// A quad over the whole viewport of a camera that sees the right half of the screen (cleared
// blue) over a camera that clears the whole screen green: whatever shortcut draws it, the left
// half stays green and the right half shows exactly the quad's colour over blue.
TEST_F(DrawBatchTest, QuadsOverTheWholeViewportGiveTheirColourAndStayInsideIt) {
    struct Case {
        std::string name;
        std::function<std::shared_ptr<Texture>()> texture;
        Color tint;
        Color expected;
        // Part of the viewport the quad is clipped to (pixels from its bottom-left).
        std::optional<glm::ivec4> clip;
    };
    const Color half(0.5f, 0.5f, 0.5f, 1.0f);
    const Case cases[] = {
        {"plain opaque", [] { return nullptr; }, Color::Red(), Color::Red(), std::nullopt},
        {"black 1x1 tinted white", [] { return Texture::Black(); }, Color::White(), Color::Black(), std::nullopt},
        {"white 1x1 tinted yellow", [] { return Texture::White(); }, Color(1, 1, 0, 1), Color(1, 1, 0, 1), std::nullopt},
        {"grey 1x1 is sampled, not a mask", [&] { return Filled(1, half); }, Color::White(), half, std::nullopt},
        {"translucent plain blends", [] { return nullptr; }, Color(1, 1, 1, 0.5f), Color(0.5f, 0.5f, 1, 1), std::nullopt},
        {"opaque texture, translucent tint blends", [] { return Filled(2, Color::Red()); }, Color(1, 1, 1, 0.5f),
         Color(0.5f, 0, 0.5f, 1), std::nullopt},
        {"translucent texture blends", [] { return Filled(2, Color(1, 0, 0, 0.5f)); }, Color::White(),
         Color(0.5f, 0, 0.5f, 1), std::nullopt},
        {"clipped to the top-right quarter", [] { return nullptr; }, Color::Red(), Color::Red(),
         glm::ivec4(kWidth / 2 + kWidth / 4, kHeight / 2, kWidth / 4, kHeight / 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Camera* right = nullptr;
        test.LoadScene([&](Scene& scene) {
            AddCamera(scene, Color::Green()).cullingMask = 0;
            right = &AddCamera(scene, Color::Blue());
            right->depth = 1;
            right->cullingMask = 0;
            right->rect = {0.5f, 0.0f, 0.5f, 1.0f};
        });
        const std::shared_ptr<Texture> texture = c.texture();
        const int pass = render->AddCameraPass(5, "quad", [&](Camera& camera, DrawBatch& batch, glm::ivec2 size) {
            if (&camera != right) return;
            batch.SetClip(c.clip);
            const float w = static_cast<float>(size.x), h = static_cast<float>(size.y);
            const glm::vec3 corners[4] = {{0, 0, 0}, {w, 0, 0}, {w, h, 0}, {0, h, 0}};
            batch.AddQuad(corners, {0, 0, 1, 1}, c.tint, texture.get());
        });
        test.RunFrames(1);
        render->RemoveCameraPass(pass);
        const Image screen = render->ReadScreen();
        EXPECT_TRUE(NearColor(PixelAt(screen, kWidth / 4, kHeight / 2), Color::Green())) << "left of the viewport";
        EXPECT_TRUE(NearColor(PixelAt(screen, kWidth / 2 - 1, 10), Color::Green())) << "just left of the viewport";
        // Inside the clip (or anywhere in the viewport without one), the quad's colour.
        EXPECT_TRUE(NearColor(PixelAt(screen, kWidth - 10, 10), c.expected));
        EXPECT_TRUE(NearColor(PixelAt(screen, kWidth - 1, 0), c.expected)) << "the corner pixel";
        const Color lowerLeft = c.clip ? Color::Blue() : c.expected;
        EXPECT_TRUE(NearColor(PixelAt(screen, kWidth / 2, kHeight - 1), lowerLeft)) << "the viewport's first pixel";
        EXPECT_TRUE(NearColor(PixelAt(screen, kWidth / 2 + 10, kHeight / 2 + 20), lowerLeft));
    }
}

// A circle is cut into triangles that meet edge to edge: a translucent one is one even tint over
// its whole disc (no pixel blended twice, none left out) and nothing outside it.
TEST_F(DrawBatchTest, TranslucentCircleIsOneEvenTintOverItsDisc) {
    constexpr float kRadius = 40.0f;
    for (int segments : {3, 12, 48, 200}) {
        SCOPED_TRACE(segments);
        test.LoadScene([&](Scene& scene) {
            AddCamera(scene, Color::Black());
            ShapeRenderer& shape = scene.CreateGameObject("disc").AddComponent<ShapeRenderer>();
            shape.shape = ShapeKind::Circle;
            shape.radius = kRadius;
            shape.segments = segments;
            shape.color = Color(1, 1, 1, 0.5f);
        });
        test.RunFrames(1);
        const Image screen = render->ReadScreen();
        const Color tint(0.5f, 0.5f, 0.5f, 1.0f);
        // The inscribed circle of the outline: inside every polygon of that many sides.
        const float inner = kRadius * std::cos(3.14159265f / static_cast<float>(segments)) - 1.5f;
        int inside = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const float dx = x + 0.5f - kWidth / 2.0f, dy = kHeight / 2.0f - (y + 0.5f);
                const float distance = std::sqrt(dx * dx + dy * dy);
                const Color pixel = PixelAt(screen, x, y);
                if (distance < inner) {
                    ++inside;
                    ASSERT_TRUE(NearColor(pixel, tint)) << "inside at " << x << "," << y;
                } else if (distance > kRadius + 1.5f) {
                    ASSERT_TRUE(NearColor(pixel, Color::Black())) << "outside at " << x << "," << y;
                } else {
                    ASSERT_TRUE(NearColor(pixel, tint) || NearColor(pixel, Color::Black())) << "rim at " << x << "," << y;
                }
            }
        }
        EXPECT_GT(inside, 0);
    }
}

}  // namespace
}  // namespace engine::testing
