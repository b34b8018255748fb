/*
 * Turns the UI system's draw lists into batch quads, triangles and text. Once per frame the Build
 * hook refreshes the screen size and stores a new list, which the camera and screen passes then
 * read. Each pass picks its canvases and hands them to DrawCanvas, which makes a Mapping from
 * canvas pixels to viewport pixels and runs the commands in order. Textures cross into the UI as
 * numeric ids made by TextureRefOf and are looked up again when a quad is drawn.
 */
#include "engine/render/UiRenderer.h"

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawBatch.h"
#include "engine/render/FontTextMeasurer.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TextureIds.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace engine {
namespace {

Color ToColor(const glm::vec4& c) { return {c.r, c.g, c.b, c.a}; }

// Horizontal and vertical parts of the UI's nine alignments.
void SplitAlignment(ui::UiTextAlignment alignment, TextAlignment& horizontal, TextVerticalAlignment& vertical) {
    // The UI's values run row by row, three to a row: 5 gives 5 % 3 = 2 (Right) and 5 / 3 = 1
    // (Middle). Both this order and the order of the two target enums must stay as they are.
    const int index = static_cast<int>(alignment);
    horizontal = static_cast<TextAlignment>(index % 3);
    vertical = static_cast<TextVerticalAlignment>(index / 3);
}

// From the UI's pixels (y down from the canvas top) to the batch's (y up), scaled to the viewport.
struct Mapping {
    // Viewport pixels per canvas pixel, for each axis.
    glm::vec2 scale;
    // Viewport height in pixels, used to turn y over.
    float height;
    // The viewport's corner in its target. Clip adds it and Point does not, so vertices are
    // relative to the viewport while clip rectangles are relative to the whole target.
    glm::ivec2 origin;

    glm::vec3 Point(glm::vec2 p) const { return {p.x * scale.x, height - p.y * scale.y, 0.0f}; }
    glm::ivec4 Clip(const ui::UiPixelRect& r) const {
        // Edges are rounded outwards so a fractional rectangle does not lose its border pixels. At
        // scale 1.5, x = 3 and width = 5 span 4.5 to 12, which becomes 4 to 12.
        const float x0 = std::floor(r.x * scale.x), x1 = std::ceil((r.x + r.width) * scale.x);
        const float top = std::floor(r.y * scale.y), bottom = std::ceil((r.y + r.height) * scale.y);
        // The result is x, y, width, height with y at the lower edge: in a viewport 1080 high, a
        // rectangle from 10 to 30 below the top starts at 1050.
        return {origin.x + static_cast<int>(x0), origin.y + static_cast<int>(height - bottom),
                static_cast<int>(x1 - x0), static_cast<int>(bottom - top)};
    }
};

void DrawQuad(const ui::UiDrawQuad& quad, const Mapping& map, DrawBatch& batch) {
    // The pointer is null for a placeholder, for id 0 and for a texture that has been released
    // since the list was built.
    std::shared_ptr<Texture> texture = quad.placeholder || quad.texture == 0 ? nullptr : TextureIds::Find(quad.texture);
    // A quad with its own triangle list is drawn from that list alone; its corners, uv and colour
    // fields are then ignored.
    if (!quad.triangles.empty()) {
        std::vector<DrawVertex> vertices;
        vertices.reserve(quad.triangles.size());
        for (const ui::UiVertex& v : quad.triangles) {
            vertices.push_back({map.Point(v.position), v.uv, ToColor(v.color).ToRgba8()});
        }
        batch.AddTriangles(vertices.data(), vertices.size(), texture.get());
        return;
    }
    // The UI lists top-left, top-right, bottom-right, bottom-left.
    const glm::vec3 corners[4] = {map.Point(quad.corners[3]), map.Point(quad.corners[2]), map.Point(quad.corners[1]),
                                  map.Point(quad.corners[0])};
    batch.AddQuad(corners, glm::vec4(quad.uv.u0, quad.uv.v0, quad.uv.u1, quad.uv.v1), ToColor(quad.color), texture.get());
}

void DrawText(const ui::UiDrawText& text, const Mapping& map, DrawBatch& batch) {
    if (text.text.empty() || text.color.a <= 0.0f) return;
    ui::TextStyle uiStyle;
    uiStyle.fontName = text.fontName;
    // Set at the viewport's scale so glyphs stay crisp when the canvas is scaled.
    uiStyle.fontSize = text.fontSize * map.scale.y;
    uiStyle.characterSpacing = text.characterSpacing;
    uiStyle.wordSpacing = text.wordSpacing;
    uiStyle.lineSpacing = text.lineSpacing;
    uiStyle.paragraphSpacing = text.paragraphSpacing;
    TextStyle style = FontTextMeasurer::ToTextStyle(uiStyle);
    style.color = ToColor(text.color);
    SplitAlignment(text.alignment, style.alignment, style.verticalAlignment);
    // The box is already in viewport pixels, as is the font size, so the glyph rectangles that
    // come back need no further scaling.
    const glm::vec2 box(text.rect.width * map.scale.x, text.rect.height * map.scale.y);
    const TextLayoutResult layout = TextLayout::Layout(text.text, style, box);
    const glm::vec2 origin(text.rect.x * map.scale.x, text.rect.y * map.scale.y);
    for (const TextGlyph& glyph : layout.glyphs) {
        const glm::vec4& r = glyph.rect;
        const float left = origin.x + r.x, top = origin.y + r.y;
        // Turns y over without map.Point, which would apply the scale a second time.
        auto at = [&](float x, float y) { return glm::vec3(x, map.height - y, 0.0f); };
        const glm::vec3 corners[4] = {at(left, top + r.w), at(left + r.z, top + r.w), at(left + r.z, top), at(left, top)};
        batch.AddQuad(corners, glyph.uv, style.color, glyph.texture.get());
    }
}

}  // namespace

UiRenderer::UiRenderer(RenderSystem& render) : render_(render) {
    // The measurer and screen values are handed over before the hook is added, so they are in
    // place when Build first runs.
    ui::UiSystem::SetTextMeasurer(std::make_shared<FontTextMeasurer>());
    ui::UiSystem::SetScreenSize({render_.screenWidth(), render_.screenHeight()});
    ui::UiSystem::SetScreenDpi(render_.window().dpi());
    buildHook_ = render_.engine().loop().AddHook(FramePhase::Render, kBuildOrder, "ui: draw list", [this] { Build(); });
    screenPass_ = render_.AddScreenPass(kOverlayOrder, "ui: overlay canvases",
                                       [this](DrawBatch& batch, glm::ivec2 screen) { DrawOverlays(batch, screen); });
    cameraPass_ = render_.AddCameraPass(kOverlayOrder, "ui: camera canvases",
                                        [this](Camera& camera, DrawBatch& batch, glm::ivec2 viewport) {
                                            DrawForCamera(camera, batch, viewport);
                                        });
}

// The hook and both passes captured this object's pointer, so they have to be removed before it
// goes away.
UiRenderer::~UiRenderer() {
    render_.engine().loop().RemoveHook(buildHook_);
    render_.RemoveScreenPass(screenPass_);
    render_.RemoveCameraPass(cameraPass_);
    ui::UiSystem::SetTextMeasurer(nullptr);
}

void UiRenderer::Build() {
    // The size is sent again on each build so that a resized window is taken into account before
    // the list is made.
    ui::UiSystem::SetScreenSize({render_.screenWidth(), render_.screenHeight()});
    list_ = ui::UiSystem::BuildDrawList();
}

void UiRenderer::DrawForCamera(Camera& camera, DrawBatch& batch, glm::ivec2 viewport) {
    const glm::ivec2 target = camera.targetSize();
    // Adding 0.5 rounds to the nearest pixel for these non-negative positions: 0.5 of a 1001-pixel
    // target is 500.5 and gives 501.
    const glm::ivec2 origin(static_cast<int>(camera.rect.x * target.x + 0.5f), static_cast<int>(camera.rect.y * target.y + 0.5f));
    const int id = camera.gameObject().instanceId();
    for (const ui::UiDrawCanvas& canvas : list_.canvases) {
        if (canvas.renderMode == ui::UiRenderMode::ScreenSpaceCamera && canvas.cameraObjectId == id) {
            DrawCanvas(canvas, batch, viewport, origin);
        }
    }
}

void UiRenderer::DrawOverlays(DrawBatch& batch, glm::ivec2 screen) {
    // Collected so that camera canvases whose camera no longer exists can be recognised below.
    std::vector<int> liveCameras;
    for (Camera* camera : Camera::allCameras()) liveCameras.push_back(camera->gameObject().instanceId());
    for (const ui::UiDrawCanvas& canvas : list_.canvases) {
        if (canvas.renderMode == ui::UiRenderMode::WorldSpace) continue;
        // A camera canvas with no camera, or with one not in the list, is drawn over the screen
        // instead of vanishing. One with a live camera is left to DrawForCamera, which keeps it
        // from being drawn twice.
        const bool overlay = canvas.renderMode == ui::UiRenderMode::ScreenSpaceOverlay || canvas.cameraObjectId == 0 ||
                             std::find(liveCameras.begin(), liveCameras.end(), canvas.cameraObjectId) == liveCameras.end();
        if (overlay) DrawCanvas(canvas, batch, screen);
    }
}

void UiRenderer::DrawCanvas(const ui::UiDrawCanvas& canvas, DrawBatch& batch, glm::ivec2 viewport, glm::ivec2 origin) {
    Mapping map;
    const glm::vec2 size(viewport);
    // A canvas laid out at 1920 by 1080 and shown in a 960 by 540 viewport gets a scale of 0.5. A
    // side of zero falls back to 1, which avoids dividing by it.
    map.scale = {canvas.targetSize.x > 0 ? size.x / canvas.targetSize.x : 1.0f,
                 canvas.targetSize.y > 0 ? size.y / canvas.targetSize.y : 1.0f};
    map.height = size.y;
    map.origin = origin;
    for (const ui::UiDrawCommand& command : canvas.commands) {
        // Set for every command, including those without a clip, so that one command's rectangle
        // does not carry over to the next.
        batch.SetClip(command.clip ? std::optional<glm::ivec4>(map.Clip(*command.clip)) : std::nullopt);
        if (command.kind == ui::UiDrawCommand::Kind::Quad) {
            DrawQuad(command.quad, map, batch);
        } else {
            DrawText(command.text, map, batch);
        }
    }
    // Leaves the batch unclipped for whatever is drawn into it afterwards.
    batch.SetClip(std::nullopt);
}

ui::TextureRef UiRenderer::TextureRefOf(const std::shared_ptr<Texture>& texture) {
    ui::TextureRef ref;
    if (!texture) return ui::TextureRef::Missing("");
    // The id does not keep the texture alive, so the caller must hold it for as long as the UI
    // uses the reference. Width, height and name are copies and do not follow later changes.
    ref.id = TextureIds::IdOf(texture);
    ref.width = texture->width();
    ref.height = texture->height();
    ref.name = texture->name();
    return ref;
}

ui::TextureRef UiRenderer::LoadTextureRef(const std::string& path) {
    // Loaded pictures stay for the process, one texture per path.
    static std::map<std::string, std::shared_ptr<Texture>> loaded;
    // The map owns its textures, which keeps the ids handed out for them valid.
    if (auto found = loaded.find(path); found != loaded.end()) return TextureRefOf(found->second);
    try {
        // Decoded here instead of through Texture::Load, which would hide a failure behind its
        // placeholder. The map is filled after success, so a path that failed is tried again on
        // the next call.
        auto texture = std::make_shared<Texture>(1, 1);
        texture->LoadImage(ImageCodec::DecodeFile(path));
        texture->SetName(path);
        loaded.emplace(path, texture);
        return TextureRefOf(texture);
    } catch (const std::exception& e) {
        LogError(std::string("UiRenderer: cannot load image: ") + e.what());
        return ui::TextureRef::Missing(path);
    }
}

}  // namespace engine
