#pragma once

#include "engine/render/ImageCodec.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Window.h"

#include <glm/glm.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Camera;
class DrawBatch;
class UiRenderer;
class Engine;
struct GlFunctions;

// The renderer of one engine: owns the window (or offscreen surface) and its GL context, and
// hooks into the frame loop:
//   FrameStart, order kEventsOrder (before input is applied): window events into input and app
//     state;
//   Render, order kRenderOrder: every active and enabled camera in depth order into its target or
//     the screen, then the screen passes in their order, then the frame is presented.
// It draws the UI's canvases through its UiRenderer (camera and screen passes).
// The screen is an offscreen colour buffer the size of the window, so the last frame can be read
// back at any time. At most one exists at a time; create it explicitly (the app, or a test that
// draws), never at start-up by itself. Main thread.
class RenderSystem {
public:
    static constexpr int kEventsOrder = -100;
    static constexpr int kRenderOrder = 0;

    // Draws in pixels of the screen (origin bottom-left, y up) after the cameras.
    using ScreenPass = std::function<void(DrawBatch& batch, glm::ivec2 screenSize)>;
    // Draws in pixels of a camera's viewport (origin bottom-left, y up) right after that camera's
    // scene, into the same target (camera-space UI).
    using CameraPass = std::function<void(Camera& camera, DrawBatch& batch, glm::ivec2 viewportSize)>;

    // Throws std::runtime_error when no GL context can be had or another render system exists.
    explicit RenderSystem(Engine& engine, WindowSettings settings = {});
    ~RenderSystem();
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    static RenderSystem* Current();

    Window& window() { return *window_; }
    Engine& engine() { return engine_; }
    int screenWidth() const { return screen_->width(); }
    int screenHeight() const { return screen_->height(); }
    // The screen's colour buffer: the last frame presented, while no frame is being drawn.
    RenderTexture& screenTexture() { return *screen_; }

    // The Render-phase work; the loop calls it.
    void RenderFrame();
    // Draws one camera into its target now.
    void RenderCamera(Camera& camera);

    // Passes run in `order` (equal orders in adding order); returns an id for RemoveScreenPass.
    int AddScreenPass(int order, std::string name, ScreenPass pass);
    void RemoveScreenPass(int id);
    int AddCameraPass(int order, std::string name, CameraPass pass);
    void RemoveCameraPass(int id);

    // The last presented frame, rows top-down; black before the first frame.
    Image ReadScreen(PixelFormat format = PixelFormat::RGBA32) const;
    // Draws `camera` now and reads its target (a temporary screen-sized one when it has none).
    Image ReadCamera(Camera& camera, PixelFormat format = PixelFormat::RGBA32);
    // The last frame as PNG or JPEG by the file's extension; false with a logged error.
    bool SaveScreenshot(const std::string& path) const;

    // Blocks until the GPU has carried out every draw so far (timing, benchmarks).
    void Finish();

    int drawCallsLastFrame() const { return drawCallsLastFrame_; }
    int framesRendered() const { return framesRendered_; }

private:
    // The display's mode, for Screen::currentResolution().
    void ReportResolution();

    template <class F>
    struct Pass {
        int id;
        int order;
        std::string name;
        F pass;
    };

    void DrawScene(Camera& camera, RenderTexture& target);
    void Present();

    Engine& engine_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<GlFunctions> gl_;
    std::unique_ptr<DrawBatch> batch_;
    std::shared_ptr<RenderTexture> screen_;
    std::unique_ptr<UiRenderer> ui_;
    std::vector<Pass<ScreenPass>> passes_;
    std::vector<Pass<CameraPass>> cameraPasses_;
    int nextPassId_ = 1;
    int eventsHook_ = 0;
    int renderHook_ = 0;
    int appliedVSyncCount_ = 0;
    int drawCallsLastFrame_ = 0;
    int framesRendered_ = 0;
    bool glErrorReported_ = false;
};

// Writes the last rendered frame of the current render system as PNG or JPEG (by extension);
// false, with a logged error, when there is none or the file cannot be written.
bool SaveScreenshot(const std::string& path);

}  // namespace engine
