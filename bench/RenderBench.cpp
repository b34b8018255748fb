// One 1280x720 frame, headless (SDL's offscreen driver, Mesa's software rasteriser): 500 moving
// 64x64 sprites cut from one 128x128 sprite sheet and 100 text labels (10 of them changing text
// every frame), through one orthographic camera, waited on until the GPU is done. Reported as
// milliseconds per frame. A second case gives each of the four sprite kinds its own texture, so
// the interleaved sprites cost one draw call each.

#include "bench/FrameTimes.h"

#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextRenderer.h"
#include "engine/testing/TestEngine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Indexed by quarter of the sheet, row * 2 + column, the same numbering SpriteKinds uses for its
// rectangles.
const engine::Color kKinds[4] = {engine::Color::Red(), engine::Color::Green(), engine::Color::Blue(),
                                  engine::Color::Magenta()};

// Four 64x64 checkers, one per quarter of a 128x128 sheet.
std::shared_ptr<engine::Texture> Sheet() {
    auto texture = std::make_shared<engine::Texture>(128, 128);
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            // Integer division picks the quarter: x 70, y 10 gives 0 * 2 + 1 = 1, green. The
            // checks below are 8 pixels wide: 70 / 8 + 10 / 8 = 9 is odd, so that pixel is
            // coloured, not white.
            const engine::Color& color = kKinds[(y / 64) * 2 + x / 64];
            texture->SetPixel(x, y, ((x / 8 + y / 8) % 2) ? color : engine::Color::White());
        }
    }
    return texture;
}

// Both cases are built from the same sheet, so they differ in the number of textures and not in
// the kinds' size or pattern.
std::vector<std::shared_ptr<engine::Sprite>> SpriteKinds(bool oneSheet) {
    std::vector<std::shared_ptr<engine::Sprite>> kinds;
    const std::shared_ptr<engine::Texture> sheet = Sheet();
    for (int i = 0; i < 4; ++i) {
        // The quarter of kind i: 3 gives column 1, row 1, so the rectangle starts at (64, 64).
        const glm::vec4 rect((i % 2) * 64, (i / 2) * 64, 64, 64);
        if (oneSheet) {
            kinds.push_back(engine::Sprite::Create(sheet, rect, glm::vec2(0.5f), 1.0f));
        } else {
            auto own = std::make_shared<engine::Texture>(64, 64);
            std::vector<uint8_t> pixels(64 * 64 * 4);
            for (int y = 0; y < 64; ++y) {
                for (int x = 0; x < 64; ++x) {
                    const uint32_t c = sheet->GetPixel(static_cast<int>(rect.x) + x, static_cast<int>(rect.y) + y).ToRgba8();
                    // Each packed colour fills four bytes, at (y * 64 + x) * 4 in a buffer stored
                    // row by row.
                    std::memcpy(&pixels[(static_cast<size_t>(y) * 64 + x) * 4], &c, 4);
                }
            }
            own->SetPixels(pixels);
            kinds.push_back(engine::Sprite::Create(own, glm::vec4(0, 0, 64, 64), glm::vec2(0.5f), 1.0f));
        }
    }
    return kinds;
}

void BM_RenderFrame500Sprites100Labels(benchmark::State& state) {
    const bool oneSheet = state.range(0) != 0;
    engine::testing::TestEngine test;
    engine::WindowSettings settings;
    settings.width = 1280;
    settings.height = 720;
    settings.headless = true;
    engine::RenderSystem render(test.engine(), settings);
    std::vector<engine::Transform*> sprites;
    std::vector<engine::TextRenderer*> counters;
    test.LoadScene([&](engine::Scene& scene) {
        engine::GameObject& cameraObject = scene.CreateGameObject("Main Camera");
        cameraObject.transform().SetPosition({0, 0, -10});
        engine::Camera& camera = cameraObject.AddComponent<engine::Camera>();
        camera.orthographic = true;
        // Half of the 720 pixel height, matching the -360 to 359 range in which the sprites are
        // placed.
        camera.orthographicSize = 360;
        const std::vector<std::shared_ptr<engine::Sprite>> kinds = SpriteKinds(oneSheet);
        for (int i = 0; i < 500; ++i) {
            engine::GameObject& object = scene.CreateGameObject("sprite");
            // The multipliers scatter the sprites without random numbers, so each run has the same
            // layout: sprite 40 lands at x 1480 % 1280 - 640 = -440 and y 2120 % 720 - 360 = 320.
            object.transform().SetPosition({(i * 37) % 1280 - 640.0f, (i * 53) % 720 - 360.0f, 0});
            engine::SpriteRenderer& sprite = object.AddComponent<engine::SpriteRenderer>();
            sprite.sprite = kinds[static_cast<size_t>(i) % kinds.size()];
            // Sprites sharing an order are 7 apart in i, so their kinds keep changing: order 0
            // holds sprites 0, 7, 14 and 21, of kinds 0, 3, 2 and 1. That interleaving is what
            // separates the two cases.
            sprite.sortingOrder = i % 7;
            sprites.push_back(&object.transform());
        }
        for (int i = 0; i < 100; ++i) {
            engine::GameObject& object = scene.CreateGameObject("label");
            object.transform().SetPosition({(i % 10) * 128 - 640.0f, (i / 10) * 72 - 350.0f, 0});
            engine::TextRenderer& text = object.AddComponent<engine::TextRenderer>();
            text.text = "Label " + std::to_string(i);
            text.style.fontSize = 20;
            text.pixelsPerUnit = 1;
            // Above the sprites' highest order, 6.
            text.sortingOrder = 10;
            // Picks labels 0, 10, 20 and so on up to 90, the first column of the grid.
            if (i % 10 == 0) counters.push_back(&text);
        }
    });
    // Two untimed frames, waited on, keep the first-use work out of the first measurement.
    test.RunFrames(2);
    render.Finish();
    int frame = 0;
    jhbench::FrameTimes frames;
    for (auto _ : state) {
        const auto frameStart = jhbench::FrameTimes::Clock::now();
        ++frame;
        for (size_t i = 0; i < sprites.size(); ++i) {
            const glm::vec3 at = sprites[i]->position();
            // The step is added to the current x, with a phase per sprite. The sine's steps cancel
            // out over about 63 frames, so sprites sway around their places instead of drifting
            // away, however many iterations run.
            sprites[i]->SetPosition({at.x + std::sin(frame * 0.1f + i) * 2.0f, at.y, at.z});
        }
        for (engine::TextRenderer* text : counters) text->text = "Score " + std::to_string(frame);
        test.RunFrames(1);
        render.Finish();
        frames.Add(jhbench::FrameTimes::Clock::now() - frameStart);
    }
    frames.Report(state);
    // Taken from the last frame alone, not averaged over the run.
    state.counters["draw_calls"] = render.drawCallsLastFrame();
}

BENCHMARK(BM_RenderFrame500Sprites100Labels)
    ->ArgName("oneSheet")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

// The main: RenderBenchMain.cpp, with the rasteriser as the game runs it.
