/*
 * Owns the window, the GL function table and the off-screen picture, and draws the scene through
 * two hooks in the engine's loop. The frame-start hook takes window events and resolution and sync
 * changes; the render hook draws each camera into its texture or the screen buffer, runs the
 * screen passes on top, and copies the result to the window. Camera passes run inside each
 * camera's drawing. One DrawBatch is shared by it all, so each stage begins it with its own matrix
 * and flushes it before the next. Only one instance may exist at a time.
 */
#include "engine/render/RenderSystem.h"

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawBatch.h"
#include "engine/render/GlFunctions.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/UiRenderer.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace engine {
namespace {
RenderSystem* gRenderSystemCurrent = nullptr;
}

// The order follows the dependencies: the window brings the GL context, the functions are loaded
// from it, and they must be current before the batch and the screen texture use GL.
RenderSystem::RenderSystem(Engine& engine, WindowSettings settings) : engine_(engine) {
    if (gRenderSystemCurrent) throw std::runtime_error("RenderSystem: one already exists");
    window_ = std::make_unique<Window>(std::move(settings));
    gl_ = std::make_unique<GlFunctions>();
    const char* missing = nullptr;
    if (!gl_->Load(missing)) {
        throw std::runtime_error(std::string("RenderSystem: the GL context lacks ") + (missing ? missing : "?"));
    }
    BumpGlGeneration();
    SetCurrentGl(gl_.get());
    try {
        batch_ = std::make_unique<DrawBatch>(window_->isGles());
    } catch (...) {
        // A throwing constructor destroys gl_, so the global pointer to it has to be cleared
        // first.
        SetCurrentGl(nullptr);
        throw;
    }
    gl_->Enable(GL_BLEND);
    // Alpha uses its own factors so that the target's coverage stays right: alpha 0.5 over an
    // opaque pixel gives 0.5 + 0.5 = 1, where the colour factors would give 0.75.
    gl_->BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Equal depth passes, so of two surfaces at the same depth the later one drawn shows.
    gl_->DepthFunc(GL_LEQUAL);
    screen_ = std::make_shared<RenderTexture>(window_->width(), window_->height());
    screen_->SetName("screen");
    screen_->BindTarget();
    gl_->BindFramebuffer(GL_FRAMEBUFFER, 0);
    gRenderSystemCurrent = this;
    appliedVSyncCount_ = QualitySettings::vSyncCount();
    ReportResolution();
    eventsHook_ = engine_.loop().AddHook(FramePhase::FrameStart, kEventsOrder, "render: window events", [this] {
        bool resized = window_->PumpEvents(engine_);
        if (std::optional<Screen::ResolutionRequest> request = Screen::TakeResolutionRequest()) {
            // Resize stands on the left of the || so that it is called even when the window events
            // already reported a new size.
            resized = window_->Resize(request->width, request->height, request->fullScreen) || resized;
        }
        if (resized) {
            screen_->Resize(window_->width(), window_->height());
            ReportResolution();
        }
        // Compared with the last applied value, so the swap interval is set only on a change.
        if (QualitySettings::vSyncCount() != appliedVSyncCount_) {
            appliedVSyncCount_ = QualitySettings::vSyncCount();
            window_->SetSwapInterval(appliedVSyncCount_);
        }
    });
    renderHook_ = engine_.loop().AddHook(FramePhase::Render, kRenderOrder, "render", [this] { RenderFrame(); });
    ui_ = std::make_unique<UiRenderer>(*this);
}

// The reverse of construction: the UI goes first because it refers to this object, and the hooks
// capture `this`. The objects using GL are freed while the functions and the window's context
// still exist.
RenderSystem::~RenderSystem() {
    ui_.reset();
    engine_.loop().RemoveHook(eventsHook_);
    engine_.loop().RemoveHook(renderHook_);
    passes_.clear();
    cameraPasses_.clear();
    screen_.reset();
    batch_.reset();
    SetCurrentGl(nullptr);
    window_.reset();
    if (gRenderSystemCurrent == this) gRenderSystemCurrent = nullptr;
}

RenderSystem* RenderSystem::Current() { return gRenderSystemCurrent; }

void RenderSystem::ReportResolution() {
    Screen::SetCurrentResolution({window_->displayWidth(), window_->displayHeight(), window_->displayRefreshRate()});
}

namespace {
// upper_bound inserts after existing passes of the same order, so equal orders run in the order
// they were added.
template <class P, class F>
int InsertPass(std::vector<P>& passes, int id, int order, std::string name, F pass) {
    auto at = std::upper_bound(passes.begin(), passes.end(), order, [](int o, const P& p) { return o < p.order; });
    passes.insert(at, P{id, order, std::move(name), std::move(pass)});
    return id;
}
// An unknown id removes nothing.
template <class P>
void ErasePass(std::vector<P>& passes, int id) {
    passes.erase(std::remove_if(passes.begin(), passes.end(), [id](const P& p) { return p.id == id; }), passes.end());
}
}  // namespace

int RenderSystem::AddScreenPass(int order, std::string name, ScreenPass pass) {
    return InsertPass(passes_, nextPassId_++, order, std::move(name), std::move(pass));
}
void RenderSystem::RemoveScreenPass(int id) { ErasePass(passes_, id); }
int RenderSystem::AddCameraPass(int order, std::string name, CameraPass pass) {
    return InsertPass(cameraPasses_, nextPassId_++, order, std::move(name), std::move(pass));
}
void RenderSystem::RemoveCameraPass(int id) { ErasePass(cameraPasses_, id); }

// Draws one whole frame; the counters are reset first so that drawCallsLastFrame_ covers this
// frame alone.
void RenderSystem::RenderFrame() {
    batch_->ResetCounters();
    bool screenDrawn = false;
    for (Camera* camera : Camera::allCameras()) {
        RenderTexture& target = camera->targetTexture ? *camera->targetTexture : *screen_;
        if (&target == screen_.get()) screenDrawn = true;
        DrawScene(*camera, target);
    }
    screen_->BindTarget();
    gl_->Viewport(0, 0, screen_->width(), screen_->height());
    // The screen buffer keeps its contents between frames, so without a camera drawing to it the
    // old picture would remain; it is cleared to black.
    if (!screenDrawn) {
        gl_->ClearColor(0, 0, 0, 1);
        gl_->Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    if (!passes_.empty()) {
        const glm::ivec2 size(screen_->width(), screen_->height());
        // Copy: a pass may add or remove passes.
        std::vector<Pass<ScreenPass>> passes = passes_;
        for (const auto& pass : passes) {
            // Bound again for each pass, since the previous one may have switched target or
            // viewport.
            screen_->BindTarget();
            gl_->Viewport(0, 0, size.x, size.y);
            // One unit per pixel with the origin at the lower left.
            batch_->Begin(glm::ortho(0.0f, static_cast<float>(size.x), 0.0f, static_cast<float>(size.y), -1.0f, 1.0f));
            try {
                pass.pass(*batch_, size);
                batch_->Flush();
            } catch (const std::exception& e) {
                // The exception skipped the pass's Flush, so the batch is begun anew; the other
                // passes still run.
                batch_->Begin(glm::mat4(1.0f));
                LogError("RenderSystem: screen pass '" + pass.name + "' failed: " + e.what());
            }
        }
    }
    Present();
    // GetError stands in the initialiser and so is called every frame, even after the one report.
    if (const GLenum error = gl_->GetError(); error != GL_NO_ERROR && !glErrorReported_) {
        // Once: a driver fault repeats every frame.
        glErrorReported_ = true;
        LogWarning("RenderSystem: OpenGL reported error " + std::to_string(error) + " while drawing a frame");
    }
    drawCallsLastFrame_ = batch_->drawCalls();
    ++framesRendered_;
}

// Draws one camera outside the regular frame, without screen passes or presentation, and leaves
// the default framebuffer bound.
void RenderSystem::RenderCamera(Camera& camera) {
    DrawScene(camera, camera.targetTexture ? *camera.targetTexture : *screen_);
    gl_->BindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Draws the scene as one camera sees it, then its camera passes, within the camera's part of the
// target. A target that cannot be bound is skipped.
void RenderSystem::DrawScene(Camera& camera, RenderTexture& target) {
    if (!target.BindTarget()) return;
    // Adding 0.5 before the cast rounds to the nearest pixel: 0.25 of 1001 is 250.25 and gives
    // 250, 0.75 of 1001 is 750.75 and gives 751.
    const int x = static_cast<int>(camera.rect.x * target.width() + 0.5f);
    const int y = static_cast<int>(camera.rect.y * target.height() + 0.5f);
    const int w = camera.pixelWidth(), h = camera.pixelHeight();
    gl_->Viewport(x, y, w, h);
    if (camera.clearFlags != CameraClearFlags::Nothing) {
        // glClear ignores the viewport, so without the scissor a camera covering part of the
        // target would wipe the rest.
        gl_->Enable(GL_SCISSOR_TEST);
        gl_->Scissor(x, y, w, h);
        const Color& c = camera.backgroundColor;
        gl_->ClearColor(c.r, c.g, c.b, c.a);
        // Depth is cleared only while depth writes are on, and earlier drawing may have turned
        // them off.
        gl_->DepthMask(GL_TRUE);
        gl_->Clear(camera.clearFlags == CameraClearFlags::SolidColor ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT
                                                                     : GL_DEPTH_BUFFER_BIT);
        gl_->Disable(GL_SCISSOR_TEST);
    }
    const glm::mat4 view = camera.worldToCameraMatrix();
    struct Item {
        Renderer* renderer;
        float viewZ;
    };
    std::vector<Item> items;
    for (Renderer* renderer : engine_.scenes().FindAll<Renderer>(false)) {
        if (!renderer->isActiveAndEnabled()) continue;
        const int layer = renderer->gameObject().layer();
        // The range test guards the shift, which is undefined from 32 up. A mask of binary 101
        // lets layers 0 and 2 through.
        if (layer < 0 || layer >= 32 || !(camera.cullingMask & (1u << layer))) continue;
        items.push_back({renderer, (view * glm::vec4(renderer->transform().position(), 1.0f)).z});
    }
    // Back to front within the same layer and order, so that blended surfaces cover what lies
    // behind them. The stable sort keeps full ties in the order FindAll gave, avoiding flicker
    // between frames.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.renderer->sortingLayer != b.renderer->sortingLayer) return a.renderer->sortingLayer < b.renderer->sortingLayer;
        if (a.renderer->sortingOrder != b.renderer->sortingOrder) return a.renderer->sortingOrder < b.renderer->sortingOrder;
        return a.viewZ < b.viewZ;  // view space looks down -z: farther is more negative
    });
    batch_->Begin(camera.projectionMatrix() * view);
    for (const Item& item : items) {
        // Caught per renderer, so one failure is logged and the others still draw.
        try {
            item.renderer->Draw(*batch_, camera);
        } catch (const std::exception& e) {
            LogError("RenderSystem: renderer on '" + item.renderer->gameObject().GetSceneObjectPath() +
                     "' failed to draw: " + e.what());
        }
    }
    batch_->Flush();
    if (cameraPasses_.empty()) return;
    const glm::mat4 pixels = glm::ortho(0.0f, static_cast<float>(w), 0.0f, static_cast<float>(h), -1.0f, 1.0f);
    // A copy, so passes can be added or removed while they run; one removed by an earlier pass
    // still runs this time.
    std::vector<Pass<CameraPass>> passes = cameraPasses_;
    for (const auto& pass : passes) {
        batch_->Begin(pixels);
        try {
            pass.pass(camera, *batch_, glm::ivec2(w, h));
            batch_->Flush();
        } catch (const std::exception& e) {
            batch_->Begin(glm::mat4(1.0f));
            LogError("RenderSystem: camera pass '" + pass.name + "' failed: " + e.what());
        }
    }
}

// Headless windows stop after the unbinding: the picture stays in the screen buffer, where
// ReadScreen finds it.
void RenderSystem::Present() {
    gl_->BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (window_->headless()) return;
    // The screen buffer is kept for read-back; the window gets a copy.
    GLint source = 0;
    screen_->BindTarget();
    // The framebuffer id is asked from GL right after binding the screen, then used as the source
    // of the copy.
    gl_->GetIntegerv(GL_FRAMEBUFFER_BINDING, &source);
    gl_->BindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(source));
    gl_->BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl_->BlitFramebuffer(0, 0, screen_->width(), screen_->height(), 0, 0, window_->width(), window_->height(),
                         GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl_->BindFramebuffer(GL_FRAMEBUFFER, 0);
    window_->SwapBuffers();
}

void RenderSystem::Finish() { gl_->Finish(); }

Image RenderSystem::ReadScreen(PixelFormat format) const { return screen_->ReadPixels(format); }

// A camera with its own texture is redrawn into it, replacing its contents. Otherwise the drawing
// goes to a temporary texture of the screen's size, so the screen buffer keeps its picture.
Image RenderSystem::ReadCamera(Camera& camera, PixelFormat format) {
    if (camera.targetTexture) {
        RenderCamera(camera);
        return camera.targetTexture->ReadPixels(format);
    }
    RenderTexture temporary(screen_->width(), screen_->height());
    DrawScene(camera, temporary);
    return temporary.ReadPixels(format);
}

// Takes the picture from the screen buffer as last drawn, without rendering again. Exceptions from
// reading or writing become a log entry and false.
bool RenderSystem::SaveScreenshot(const std::string& path) const {
    try {
        ImageCodec::WriteFile(path, ReadScreen(PixelFormat::RGBA32));
        LogInfo("RenderSystem: screenshot written to " + path);
        return true;
    } catch (const std::exception& e) {
        LogError("RenderSystem: cannot write the screenshot: " + std::string(e.what()));
        return false;
    }
}

// For callers without a RenderSystem at hand; with none alive it logs and returns false.
bool SaveScreenshot(const std::string& path) {
    RenderSystem* system = RenderSystem::Current();
    if (!system) {
        LogError("RenderSystem: cannot write the screenshot to " + path + ": nothing is being rendered");
        return false;
    }
    return system->SaveScreenshot(path);
}

}  // namespace engine
