#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine::ui {

// What the UI hands the renderer each frame (UiSystem::BuildDrawList, called from the renderer's
// render hook on the main thread): plain data, no graphics API. Every position is in
// pixels of the canvas's target (the screen for overlay canvases, the camera's target for camera
// canvases), origin at the top-left corner, x to the right, y down. Colours are straight (not
// premultiplied) RGBA in 0..1, with the alpha of every enclosing canvas group already multiplied in.
// Draw the canvases in list order and the commands of a canvas in list order: later ones cover
// earlier ones.

// An axis-aligned rectangle: top-left corner and size.
struct UiPixelRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    bool Contains(glm::vec2 point) const {
        return point.x >= x && point.x <= x + width && point.y >= y && point.y <= y + height;
    }
    bool operator==(const UiPixelRect&) const = default;
};

// Texture coordinates: (0, 0) is the texture's top-left texel corner, (1, 1) its bottom-right.
struct UiUvRect {
    float u0 = 0.0f;
    float v0 = 0.0f;
    float u1 = 1.0f;
    float v1 = 1.0f;
    bool operator==(const UiUvRect&) const = default;
};

// 0 is "no texture": the quad is filled with its colour alone. Other values are the ids the
// renderer gave its textures; the UI only passes them through.
using UiTextureId = uint64_t;

struct UiVertex {
    glm::vec2 position{0.0f};  // pixels
    glm::vec2 uv{0.0f};
    glm::vec4 color{1.0f};
};

// A textured or plain quad. `corners` always hold the quad (top-left, top-right, bottom-right,
// bottom-left of the element, rotation and scale applied); `bounds` is their axis-aligned box.
// When `triangles` is not empty (filled images, rotated quads are not), draw those triangles
// (three vertices each, already clipped to the fill amount) instead of the corners.
struct UiDrawQuad {
    UiPixelRect bounds;
    glm::vec2 corners[4]{};
    glm::vec4 color{1.0f};
    UiTextureId texture = 0;
    UiUvRect uv;
    std::vector<UiVertex> triangles;
    // A stand-in for a picture that could not be found; drawn in `color` (magenta) untextured.
    bool placeholder = false;
};

enum class UiTextAlignment {
    TopLeft, Top, TopRight,
    Left, Center, Right,
    BottomLeft, Bottom, BottomRight,
};

// A run of text laid out inside `rect`. `text` is what is shown: markup (link tags) already
// removed, word wrapping already turned into '\n', UTF-8 (invalid bytes are to be drawn as
// replacement glyphs). Lines break only at '\n'. `fontSize` is in target pixels; the spacings are
// hundredths of an em of `fontSize`, as in ITextMeasurer. Each line is placed horizontally in
// `rect` by the alignment's column and the block of lines vertically by its row, with the line
// advance of ITextMeasurer::LineHeight, so that what the measurer reports (and link hit-tests
// find) is where the glyphs are drawn.
struct UiDrawText {
    std::string text;
    std::string fontName;
    float fontSize = 0.0f;
    glm::vec4 color{1.0f};
    UiTextAlignment alignment = UiTextAlignment::TopLeft;
    UiPixelRect rect;
    float characterSpacing = 0.0f;
    float wordSpacing = 0.0f;
    float lineSpacing = 0.0f;
    float paragraphSpacing = 0.0f;
    // Always false from the UI, which breaks lines itself; kept for drawers that wrap on request.
    bool wrap = false;
};

struct UiDrawCommand {
    enum class Kind { Quad, Text };
    Kind kind = Kind::Quad;
    UiDrawQuad quad;  // when kind is Quad
    UiDrawText text;  // when kind is Text
    // Scissor rectangle from an enclosing mask (scroll views); nothing outside it is drawn.
    std::optional<UiPixelRect> clip;
    // Instance id of the scene object that produced the command (for tests and debugging).
    int sourceObjectId = 0;
};

enum class UiRenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

// One canvas (a root canvas, or a nested one that overrides sorting) with its commands.
struct UiDrawCanvas {
    std::string name;  // the canvas object's name
    int sortingOrder = 0;
    UiRenderMode renderMode = UiRenderMode::ScreenSpaceOverlay;
    // For camera canvases: instance id of the scene object carrying the camera; 0 means "draw
    // as an overlay". Overlay canvases are drawn after every camera.
    int cameraObjectId = 0;
    int targetDisplay = 0;
    glm::vec2 targetSize{0.0f};  // pixels the commands are laid out for
    float scaleFactor = 1.0f;
    std::vector<UiDrawCommand> commands;
};

// Canvases ordered by sorting order ascending (ties: the order the canvases became active).
// World-space canvases are not drawn through this list.
struct UiDrawList {
    std::vector<UiDrawCanvas> canvases;
};

}  // namespace engine::ui
