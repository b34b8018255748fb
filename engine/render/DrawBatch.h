#pragma once

#include "engine/render/Color.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace engine {

class Texture;

// One vertex of the renderer: position (world space, or pixels for screen passes), texture
// coordinates (v = 0 at the top row of the texture) and an RGBA8 colour that tints the texture.
struct DrawVertex {
    glm::vec3 position;
    glm::vec2 uv;
    uint32_t color;
};

// Triangles collected for one camera (or screen pass) and drawn in the order they were added, in
// as few draw calls as consecutive texture, depth and clip settings allow (one texture per draw
// call: with the software rasteriser, choosing among textures per pixel costs more than the
// calls it saves, so sprites sharing a sheet batch best). Renderers add to it from
// their Draw; the render system flushes it. Main thread.
// The software rasteriser pays for every pixel, so what gives the same picture for less is done
// instead: plain colour (no texture, or a 1x1 texture of full or empty channels) skips sampling,
// draws that cover what is below (full alpha) skip blending, and a plain opaque quad over the
// whole viewport becomes a clear of the viewport to its colour.
class DrawBatch {
public:
    // Needs the render context current: compiles the shader (GLSL 330 core, or 300 es).
    explicit DrawBatch(bool gles);
    ~DrawBatch();
    DrawBatch(const DrawBatch&) = delete;
    DrawBatch& operator=(const DrawBatch&) = delete;

    // Starts a pass with this projection; drops anything not flushed.
    void Begin(const glm::mat4& viewProjection);
    // `count` is a multiple of three. A null texture draws plain colour. With `depthTest`, the
    // triangles are depth-tested and write depth (meshes); otherwise later triangles cover earlier.
    void AddTriangles(const DrawVertex* vertices, size_t count, Texture* texture, bool depthTest = false);
    // Corners bottom-left, bottom-right, top-right, top-left; `uv` is u0, v0 (top-left), u1, v1.
    void AddQuad(const glm::vec3 (&corners)[4], const glm::vec4& uv, const Color& color, Texture* texture);
    // A ribbon through `points` in the x-y plane with a width and colour per point, mitred joins.
    void AddStrip(const std::vector<glm::vec3>& points, const std::vector<float>& widths,
                  const std::vector<Color>& colors, bool loop);
    // Triangles added from now on are cut to this rectangle of the target (pixels x, y from the
    // bottom-left, width, height); std::nullopt draws unclipped.
    void SetClip(std::optional<glm::ivec4> clip);
    void Flush();

    int drawCalls() const { return drawCalls_; }
    void ResetCounters() { drawCalls_ = 0; }

private:
    struct Command {
        Texture* texture;  // null: plain colour
        bool depthTest;
        std::optional<glm::ivec4> clip;
        size_t first;
        size_t count;
        // A clear of the viewport (within the clip) to this colour instead of triangles.
        std::optional<uint32_t> fill;
    };

    // The colour of six vertices that make a plain opaque rectangle over the whole viewport.
    std::optional<uint32_t> ViewportFill(const DrawVertex* vertices) const;
    bool Opaque(const Command& command) const;

    bool gles_;
    unsigned program_ = 0;
    unsigned plainProgram_ = 0;
    int plainViewProjectionLocation_ = -1;
    unsigned vertexArray_ = 0;
    unsigned buffer_ = 0;
    int viewProjectionLocation_ = -1;
    glm::mat4 viewProjection_{1.0f};
    std::optional<glm::ivec4> clip_;
    std::vector<DrawVertex> vertices_;
    std::vector<Command> commands_;
    int drawCalls_ = 0;
};

}  // namespace engine
