/*
 * Renders the debug panel headlessly and counts the pixels it changes in the top-left quarter of a
 * 640 by 480 screen. The same view is checked in three states: panel not initialised, initialised
 * but hidden, and shown.
 */
#include "foundation/devtools/DebugPanelView.h"

#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/testing/TestEngine.h"
#include "foundation/devtools/DebugOptions.h"
#include "foundation/devtools/DebugPanel.h"

#include <gtest/gtest.h>

namespace {

// Counts pixels of the top-left quarter that differ from the camera's background.
int PanelPixels(const engine::Image& image) {
    int count = 0;
    for (int y = 0; y < image.height / 2; ++y) {
        for (int x = 0; x < image.width / 2; ++x) {
            // Pixels are stored row by row with four bytes each; alpha is ignored, and black
            // counts as background.
            const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
            if (p[0] != 0 || p[1] != 0 || p[2] != 0) ++count;
        }
    }
    return count;
}

TEST(DebugPanelViewTest, DrawsTheOptionsOnlyOnceInitialisedAndShown) {
    DebugPanel::ResetForTests();
    engine::testing::TestEngine test;
    engine::WindowSettings settings;
    settings.width = 640;
    settings.height = 480;
    settings.headless = true;
    auto render = std::make_unique<engine::RenderSystem>(test.engine(), settings);
    test.LoadScene([](engine::Scene& scene) {
        auto& camera = scene.CreateGameObject("Main Camera").AddComponent<engine::Camera>();
        camera.orthographic = true;
        camera.backgroundColor = engine::Color::Black();
    });
    DebugOptions::CreateCurrent();
    {
        // The view holds on to the renderer, so this scope ends it before render is reset below.
        DebugPanelView view(*render);
        test.RunFrames(2);
        EXPECT_EQ(PanelPixels(render->ReadScreen()), 0) << "the gate has not opened the panel";
        DebugPanel::Initialize();
        test.RunFrames(2);
        EXPECT_EQ(PanelPixels(render->ReadScreen()), 0) << "initialised but hidden";
        DebugPanel::SetVisible(true);
        test.RunFrames(2);
        // The quarter has 320 by 240, or 76800, pixels, so the threshold asks for roughly an
        // eighth of it.
        EXPECT_GT(PanelPixels(render->ReadScreen()), 10000) << "the options window covers the corner";
    }
    DebugOptions::DestroyCurrent();
    render.reset();
    DebugPanel::ResetForTests();
}

}  // namespace
