#pragma once

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <memory>

namespace engine::testing {

// A headless 160x120 render system on a test engine, and an orthographic camera at (0, 0, -10)
// where one world unit is one screen pixel and world (0, 0) is the screen centre.
class RenderFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 120;

    void SetUp() override {
        WindowSettings settings;
        settings.width = kWidth;
        settings.height = kHeight;
        settings.headless = true;
        render = std::make_unique<RenderSystem>(test.engine(), settings);
    }
    void TearDown() override { render.reset(); }

    Camera& AddCamera(Scene& scene, Color background = Color::Black()) {
        GameObject& object = scene.CreateGameObject("Main Camera");
        object.SetTag(Camera::kMainCameraTag);
        object.transform().SetPosition({0, 0, -10});
        Camera& camera = object.AddComponent<Camera>();
        camera.orthographic = true;
        camera.orthographicSize = kHeight / 2.0f;
        camera.backgroundColor = background;
        return camera;
    }

    // Pixel at (x, y) counted from the top-left of a read-back.
    static Color PixelAt(const Image& image, int x, int y) {
        const int step = BytesPerPixel(image.format);
        const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * step];
        return Color::FromBytes(p[0], p[1], p[2], step == 4 ? p[3] : 255);
    }
    // Screen pixel of a world point on the fixture camera, as (x, y from the top).
    static glm::ivec2 ScreenOf(float worldX, float worldY) {
        return {static_cast<int>(kWidth / 2 + worldX), static_cast<int>(kHeight / 2 - worldY)};
    }
    Color ScreenPixel(float worldX, float worldY) const {
        const glm::ivec2 at = ScreenOf(worldX, worldY);
        return PixelAt(render->ReadScreen(), at.x, at.y);
    }

    TestEngine test;
    std::unique_ptr<RenderSystem> render;
};

// Channel-wise comparison with a tolerance in 0..255 steps.
inline ::testing::AssertionResult NearColor(const Color& actual, const Color& expected, int tolerance = 2) {
    const uint32_t a = actual.ToRgba8(), e = expected.ToRgba8();
    for (int shift = 0; shift < 32; shift += 8) {
        const int x = static_cast<int>((a >> shift) & 0xFF), y = static_cast<int>((e >> shift) & 0xFF);
        if (std::abs(x - y) > tolerance) {
            return ::testing::AssertionFailure() << "colour " << std::hex << a << " is not " << e;
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace engine::testing
