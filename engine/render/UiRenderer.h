#pragma once

#include "engine/render/Texture.h"
#include "engine/ui/TextureRef.h"
#include "engine/ui/UiDrawList.h"

#include <glm/glm.hpp>

#include <memory>
#include <string>

namespace engine {

class Camera;
class DrawBatch;
class RenderSystem;

// Draws the UI's canvases for a render system (which owns one). While it lives, the UI measures
// text with the render fonts and knows the screen size and DPI. In the Render phase, before the
// cameras (kBuildOrder), it builds the UI's draw list once; camera canvases are drawn into their
// camera's target right after that camera's scene, overlay canvases (and camera canvases whose
// camera is missing or off) on the screen after every camera, in the list's order. A camera drawn
// on demand (Camera::Render) gets the canvases of the frame's list. Main thread.
class UiRenderer {
public:
    static constexpr int kBuildOrder = -10;
    static constexpr int kOverlayOrder = 0;

    explicit UiRenderer(RenderSystem& render);
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // The list this frame's drawing uses.
    const ui::UiDrawList& drawList() const { return list_; }

    // Draws one canvas into a batch begun in pixels of a `viewport`-sized area (y up), whose
    // bottom-left sits at `origin` in the target (for clip rectangles). Commands are scaled from
    // the canvas's target size to the viewport.
    static void DrawCanvas(const ui::UiDrawCanvas& canvas, DrawBatch& batch, glm::ivec2 viewport,
                           glm::ivec2 origin = {0, 0});

    // How the UI refers to a render texture (its id and size). The id finds the texture only while
    // the caller keeps it alive.
    static ui::TextureRef TextureRefOf(const std::shared_ptr<Texture>& texture);
    // A PNG or JPEG file for the UI, loaded once per path and kept; a missing or broken file logs an
    // error and gives a missing reference, which the UI draws as its placeholder.
    static ui::TextureRef LoadTextureRef(const std::string& path);

private:
    void Build();
    void DrawForCamera(Camera& camera, DrawBatch& batch, glm::ivec2 viewport);
    void DrawOverlays(DrawBatch& batch, glm::ivec2 screen);

    RenderSystem& render_;
    ui::UiDrawList list_;
    int buildHook_ = 0;
    int cameraPass_ = 0;
    int screenPass_ = 0;
};

}  // namespace engine
