/*
 * Gathers triangles into one vertex list and draws them with as few GL calls as their state
 * allows. Begin sets the matrix and empties the batch, the Add methods append through
 * AddTriangles, and Flush uploads the vertices once and plays the commands in the order added,
 * since later triangles may blend over earlier ones. Solid 1x1 textures are folded into the vertex
 * colours, and an opaque quad that covers the viewport becomes a clear. Commands hold plain
 * texture pointers, so a texture must live until Flush.
 */
#include "engine/render/DrawBatch.h"

#include "engine/render/GlFunctions.h"
#include "engine/render/Texture.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>

namespace engine {
namespace {

// The sources have no #version line, as the constructor puts the one for desktop GL or GLES in
// front.
constexpr const char* kVertexShader = R"(
in vec3 aPosition;
in vec2 aUv;
in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

constexpr const char* kFragmentShader = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = texture(uTexture, vUv) * vColor;
}
)";

// For commands without a texture, which then need neither a texture bound nor a lookup per pixel.
constexpr const char* kPlainFragmentShader = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = vColor;
}
)";

// Returns a shader the caller must delete. On failure it deletes the shader itself and throws with
// up to 1023 characters of the driver's log.
unsigned Compile(GlFunctions& gl, GLenum kind, const std::string& source) {
    unsigned shader = gl.CreateShader(kind);
    const char* text = source.c_str();
    gl.ShaderSource(shader, 1, &text, nullptr);
    gl.CompileShader(shader);
    GLint ok = 0;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        gl.GetShaderInfoLog(shader, sizeof log, nullptr, log);
        gl.DeleteShader(shader);
        throw std::runtime_error(std::string("DrawBatch: shader does not compile: ") + log);
    }
    return shader;
}

// Links the shared vertex shader with `fragment`; throws with the driver's log.
unsigned Link(GlFunctions& gl, unsigned vertexShader, const std::string& fragment) {
    const unsigned fs = Compile(gl, GL_FRAGMENT_SHADER, fragment);
    const unsigned program = gl.CreateProgram();
    gl.AttachShader(program, vertexShader);
    gl.AttachShader(program, fs);
    // Locations take effect only at linking, so they are bound before it. The same three in both
    // programs let one vertex array serve both.
    gl.BindAttribLocation(program, 0, "aPosition");
    gl.BindAttribLocation(program, 1, "aUv");
    gl.BindAttribLocation(program, 2, "aColor");
    gl.LinkProgram(program);
    // The shader is still attached, so GL only marks it and frees it along with the program.
    gl.DeleteShader(fs);
    GLint ok = 0;
    gl.GetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        gl.GetProgramInfoLog(program, sizeof log, nullptr, log);
        gl.DeleteProgram(program);
        throw std::runtime_error(std::string("DrawBatch: shader does not link: ") + log);
    }
    return program;
}

// A 1x1 texture whose channels are each 0 or 255 tints exactly like a colour: the product with
// the vertex colour keeps or drops each channel.
bool IsSolidMask(const Texture& texture, uint32_t& mask) {
    if (texture.width() != 1 || texture.height() != 1 || texture.pixels().size() != 4) return false;
    mask = 0;
    for (int c = 0; c < 4; ++c) {
        const uint8_t value = texture.pixels()[static_cast<size_t>(c)];
        if (value != 0 && value != 255) return false;
        // Channel c sits in byte c, as in Color::ToRgba8: opaque red, bytes 255, 0, 0, 255, gives
        // the mask 0xFF0000FF.
        if (value == 255) mask |= 0xFFu << (8 * c);
    }
    return true;
}

// The alpha byte of a packed colour; all its bits set means opaque.
constexpr uint32_t kAlpha = 0xFF000000u;

}  // namespace

DrawBatch::DrawBatch(bool gles) : gles_(gles) {
    GlFunctions* gl = CurrentGl();
    if (!gl) throw std::runtime_error("DrawBatch: no render context");
    const std::string header = gles_ ? "#version 300 es\nprecision mediump float;\n" : "#version 330 core\n";
    const unsigned vs = Compile(*gl, GL_VERTEX_SHADER, header + kVertexShader);
    try {
        program_ = Link(*gl, vs, header + kFragmentShader);
        plainProgram_ = Link(*gl, vs, header + kPlainFragmentShader);
    } catch (...) {
        // The destructor does not run for a constructor that throws, so what exists so far is
        // deleted here.
        gl->DeleteShader(vs);
        if (program_) gl->DeleteProgram(program_);
        throw;
    }
    gl->DeleteShader(vs);
    viewProjectionLocation_ = gl->GetUniformLocation(program_, "uViewProjection");
    plainViewProjectionLocation_ = gl->GetUniformLocation(plainProgram_, "uViewProjection");
    // Uniform1i acts on the program in use. Unit 0 is the one Flush makes active before textures
    // are bound.
    gl->UseProgram(program_);
    gl->Uniform1i(gl->GetUniformLocation(program_, "uTexture"), 0);

    gl->GenVertexArrays(1, &vertexArray_);
    gl->GenBuffers(1, &buffer_);
    gl->BindVertexArray(vertexArray_);
    // Each VertexAttribPointer call below records the buffer bound at that moment, so this binding
    // must come first.
    gl->BindBuffer(GL_ARRAY_BUFFER, buffer_);
    gl->EnableVertexAttribArray(0);
    gl->EnableVertexAttribArray(1);
    gl->EnableVertexAttribArray(2);
    gl->VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(DrawVertex),
                            reinterpret_cast<const void*>(offsetof(DrawVertex, position)));
    gl->VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(DrawVertex),
                            reinterpret_cast<const void*>(offsetof(DrawVertex, uv)));
    // Normalised, so a colour byte of 255 reaches the shader as 1.0.
    gl->VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(DrawVertex),
                            reinterpret_cast<const void*>(offsetof(DrawVertex, color)));
}

DrawBatch::~DrawBatch() {
    GlFunctions* gl = CurrentGl();
    if (!gl) return;
    gl->DeleteBuffers(1, &buffer_);
    gl->DeleteVertexArrays(1, &vertexArray_);
    gl->DeleteProgram(program_);
    gl->DeleteProgram(plainProgram_);
}

// Applies to triangles added from now on; commands already queued keep their own copy. An empty
// value lifts the clip.
void DrawBatch::SetClip(std::optional<glm::ivec4> clip) { clip_ = clip; }

// Discards whatever was not flushed and lifts the clip, so SetClip belongs after it. The matrix
// must be known before triangles are added, because ViewportFill tests them against it.
void DrawBatch::Begin(const glm::mat4& viewProjection) {
    viewProjection_ = viewProjection;
    clip_.reset();
    vertices_.clear();
    commands_.clear();
}

void DrawBatch::AddTriangles(const DrawVertex* vertices, size_t count, Texture* texture, bool depthTest) {
    if (count < 3) return;
    // Drops a trailing partial triangle: 8 vertices become 6.
    count -= count % 3;
    const size_t first = vertices_.size();
    vertices_.insert(vertices_.end(), vertices, vertices + count);
    uint32_t mask = 0xFFFFFFFFu;
    // Without its texture the command can join untextured neighbours and use the plain program.
    if (texture && IsSolidMask(*texture, mask)) texture = nullptr;
    if (!texture) {
        if (mask != 0xFFFFFFFFu) {
            // The mask does what multiplying by the texture would: 0x80FFFFFF under 0xFF0000FF
            // becomes 0x800000FF.
            for (size_t i = first; i < vertices_.size(); ++i) vertices_[i].color &= mask;
        }
        // A clear neither tests nor writes depth, so only quads without the depth test qualify.
        // The check follows the masking, so the fill gets the tinted colour.
        if (count == 6 && !depthTest) {
            if (std::optional<uint32_t> fill = ViewportFill(&vertices_[first])) {
                // The fill needs no vertices; taking them back keeps the list free of triangles
                // that no command draws.
                vertices_.resize(first);
                commands_.push_back({nullptr, false, clip_, first, 0, fill});
                return;
            }
        }
    } else if (texture->flippedVertically()) {
        for (size_t i = first; i < vertices_.size(); ++i) vertices_[i].uv.y = 1.0f - vertices_[i].uv.y;
    }
    Command* last = commands_.empty() ? nullptr : &commands_.back();
    // Only the last command may grow. Its vertices end where the new ones begin, so one range
    // covers both, and joining an earlier command would change the drawing order.
    if (last && !last->fill && last->texture == texture && last->depthTest == depthTest && last->clip == clip_) {
        last->count += count;
    } else {
        commands_.push_back({texture, depthTest, clip_, first, count, std::nullopt});
    }
}

// Gives the colour when six vertices form one opaque, evenly coloured rectangle over the whole
// viewport. Any doubt returns nothing, and the quad is then drawn as usual.
std::optional<uint32_t> DrawBatch::ViewportFill(const DrawVertex* vertices) const {
    const uint32_t color = vertices[0].color;
    // A translucent quad has to blend with what lies below, while a clear replaces it.
    if ((color & kAlpha) != kAlpha) return std::nullopt;
    glm::vec2 ndc[6];
    for (int i = 0; i < 6; ++i) {
        if (vertices[i].color != color) return std::nullopt;
        const glm::vec4 clip = viewProjection_ * glm::vec4(vertices[i].position, 1.0f);
        // In front of the camera and between its near and far planes: nothing is clipped away.
        if (!(clip.w > 0.0f) || clip.z < -clip.w || clip.z > clip.w) return std::nullopt;
        ndc[i] = glm::vec2(clip) / clip.w;
    }
    glm::vec2 low = ndc[0], high = ndc[0];
    for (const glm::vec2& p : ndc) low = glm::min(low, p), high = glm::max(high, p);
    // Pixel centres lie at least 1/16384 of the viewport inside its edges.
    constexpr float kEdge = 1.0f - 1e-5f;
    // The slack of 1e-5 admits quads that miss an edge by rounding only. It is smaller than
    // 1/16384, about 6.1e-5, so no pixel centre falls into the gap.
    if (low.x > -kEdge || low.y > -kEdge || high.x < kEdge || high.y < kEdge) return std::nullopt;
    // Each triangle is three corners of the rectangle; the two leave out opposite corners, so
    // they meet along a diagonal and fill it.
    int missing[2];
    for (int t = 0; t < 2; ++t) {
        int corners = 0;
        for (int i = 3 * t; i < 3 * t + 3; ++i) {
            const glm::vec2& p = ndc[i];
            // Compared exactly, so a rotated or skewed quad that also covers the viewport is drawn
            // normally.
            if ((p.x != low.x && p.x != high.x) || (p.y != low.y && p.y != high.y)) return std::nullopt;
            // Corners are numbered with bit 0 for right and bit 1 for top. AddQuad's first
            // triangle has corners 0, 1 and 3, giving 0b1011 with 2 missing; its second has 0, 3
            // and 2, giving 0b1101 with 1 missing.
            corners |= 1 << ((p.x == high.x ? 1 : 0) | (p.y == high.y ? 2 : 0));
        }
        // Fewer than three distinct corners means a triangle without area.
        if (__builtin_popcount(static_cast<unsigned>(corners)) != 3) return std::nullopt;
        missing[t] = __builtin_ctz(static_cast<unsigned>(~corners & 0xF));
    }
    // Opposite corners differ in both bits, as in 2 ^ 1 = 3. Any other result means that the
    // triangles overlap and leave part of the rectangle open.
    if ((missing[0] ^ missing[1]) != 3) return std::nullopt;
    return color;
}

// Corners run bottom-left, bottom-right, top-right, top-left. uv holds left, top, right, bottom,
// so the bottom corners take uv.w and the top ones uv.y.
void DrawBatch::AddQuad(const glm::vec3 (&corners)[4], const glm::vec4& uv, const Color& color, Texture* texture) {
    const uint32_t c = color.ToRgba8();
    const DrawVertex bl{corners[0], {uv.x, uv.w}, c}, br{corners[1], {uv.z, uv.w}, c};
    const DrawVertex tr{corners[2], {uv.z, uv.y}, c}, tl{corners[3], {uv.x, uv.y}, c};
    const DrawVertex quad[6] = {bl, br, tr, bl, tr, tl};
    AddTriangles(quad, 6, texture);
}

// Builds a ribbon along the points, with normals taken in the xy plane and z kept from the points.
// Fewer than two points, or lists of unequal length, add nothing.
void DrawBatch::AddStrip(const std::vector<glm::vec3>& points, const std::vector<float>& widths,
                         const std::vector<Color>& colors, bool loop) {
    const size_t n = points.size();
    if (n < 2 || widths.size() != n || colors.size() != n) return;
    // The unit normal to the left of a segment: direction (1, 0) gives (0, 1). Points that
    // coincide give zero, which stands for no direction.
    auto segmentNormal = [&](size_t a, size_t b) {
        glm::vec2 d(points[b].x - points[a].x, points[b].y - points[a].y);
        const float length = glm::length(d);
        if (length < 1e-6f) return glm::vec2(0.0f);
        d /= length;
        return glm::vec2(-d.y, d.x);
    };
    std::vector<glm::vec2> normals(n);
    for (size_t i = 0; i < n; ++i) {
        const bool hasPrev = i > 0 || loop;
        const bool hasNext = i + 1 < n || loop;
        // Adding n before the modulo keeps the unsigned index from wrapping below zero: with 4
        // points, the one before 0 is 3.
        glm::vec2 before = hasPrev ? segmentNormal((i + n - 1) % n, i) : glm::vec2(0.0f);
        glm::vec2 after = hasNext ? segmentNormal(i, (i + 1) % n) : glm::vec2(0.0f);
        // An open end or a repeated point borrows the normal of its other side.
        if (before == glm::vec2(0.0f)) before = after;
        if (after == glm::vec2(0.0f)) after = before;
        glm::vec2 mitre = before + after;
        const float length = glm::length(mitre);
        // The two normals cancel where the strip folds straight back, so there is no mitre to
        // normalise.
        if (length < 1e-6f) {
            normals[i] = after;
            continue;
        }
        mitre /= length;
        // Keep the ribbon's width across the join, capped for sharp turns.
        const float cosine = std::max(glm::dot(mitre, after), 0.5f);
        normals[i] = mitre / cosine;
    }
    std::vector<DrawVertex> out;
    // A loop has one more segment, from the last point back to the first.
    const size_t segments = loop ? n : n - 1;
    out.reserve(segments * 6);
    for (size_t s = 0; s < segments; ++s) {
        const size_t a = s, b = (s + 1) % n;
        const glm::vec3 na(normals[a] * (widths[a] * 0.5f), 0.0f), nb(normals[b] * (widths[b] * 0.5f), 0.0f);
        const uint32_t ca = colors[a].ToRgba8(), cb = colors[b].ToRgba8();
        const DrawVertex a0{points[a] - na, {0, 1}, ca}, a1{points[a] + na, {0, 0}, ca};
        const DrawVertex b0{points[b] - nb, {1, 1}, cb}, b1{points[b] + nb, {1, 0}, cb};
        out.insert(out.end(), {a0, b0, b1, a0, b1, a1});
    }
    AddTriangles(out.data(), out.size(), nullptr);
}

// Decides whether a command can be drawn without blending. One translucent vertex makes the whole
// merged command blend.
bool DrawBatch::Opaque(const Command& command) const {
    if (command.texture && !command.texture->opaque()) return false;
    for (size_t i = command.first; i < command.first + command.count; ++i) {
        if ((vertices_[i].color & kAlpha) != kAlpha) return false;
    }
    return true;
}

// Expects blending to be enabled on entry, since it is only switched when a command differs from
// that. Leaves blending and depth writes on, and the depth and scissor tests off.
void DrawBatch::Flush() {
    GlFunctions* gl = CurrentGl();
    // Without a context the batch is dropped, not kept for a later flush.
    if (!gl || commands_.empty()) {
        vertices_.clear();
        commands_.clear();
        return;
    }
    GLint viewport[4] = {0, 0, 0, 0};
    gl->GetIntegerv(GL_VIEWPORT, viewport);
    // A batch of fills alone has no vertices and needs no upload.
    if (!vertices_.empty()) {
        gl->BindVertexArray(vertexArray_);
        gl->BindBuffer(GL_ARRAY_BUFFER, buffer_);
        gl->BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(DrawVertex)),
                       vertices_.data(), GL_STREAM_DRAW);
        for (const auto& [program, location] : {std::pair(program_, viewProjectionLocation_),
                                                std::pair(plainProgram_, plainViewProjectionLocation_)}) {
            gl->UseProgram(program);
            gl->UniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(viewProjection_));
        }
    }
    gl->ActiveTexture(GL_TEXTURE0);
    // The loop above ends with the plain program in use, so tracking starts from it.
    unsigned current = plainProgram_;
    bool blending = true;
    for (const Command& command : commands_) {
        if (command.fill) {
            // The viewport does not bound a clear; the scissor does.
            glm::ivec2 low(viewport[0], viewport[1]), high = low + glm::ivec2(viewport[2], viewport[3]);
            if (command.clip) {
                // Cuts the viewport to the clip: 0..800 with a clip at x = 700 and width 200
                // leaves 700..800.
                low = glm::max(low, glm::ivec2(*command.clip));
                high = glm::min(high, glm::ivec2(*command.clip) + glm::ivec2(command.clip->z, command.clip->w));
            }
            // Nothing is left to fill, and GL rejects a negative scissor size.
            if (high.x <= low.x || high.y <= low.y) continue;
            const uint32_t c = *command.fill;
            gl->Enable(GL_SCISSOR_TEST);
            gl->Scissor(low.x, low.y, high.x - low.x, high.y - low.y);
            // Unpacks the colour from the low byte up, red first. Blending and the depth test do
            // not affect a clear, so neither is set here.
            gl->ClearColor((c & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, ((c >> 16) & 0xFF) / 255.0f, (c >> 24) / 255.0f);
            gl->Clear(GL_COLOR_BUFFER_BIT);
            continue;
        }
        const unsigned program = command.texture ? program_ : plainProgram_;
        if (program != current) {
            gl->UseProgram(program);
            current = program;
        }
        // A handle of 0 means there is no GL texture to sample; white in its place leaves the
        // vertex colour unchanged.
        if (command.texture && command.texture->BindHandle() == 0) Texture::White()->BindHandle();
        if (const bool blend = !Opaque(command); blend != blending) {
            blend ? gl->Enable(GL_BLEND) : gl->Disable(GL_BLEND);
            blending = blend;
        }
        if (command.depthTest) {
            gl->Enable(GL_DEPTH_TEST);
            gl->DepthMask(GL_TRUE);
        } else {
            gl->Disable(GL_DEPTH_TEST);
            gl->DepthMask(GL_FALSE);
        }
        if (command.clip) {
            gl->Enable(GL_SCISSOR_TEST);
            // A negative size would be a GL error that leaves the previous scissor in force; zero
            // draws nothing.
            gl->Scissor(command.clip->x, command.clip->y, std::max(command.clip->z, 0), std::max(command.clip->w, 0));
        } else {
            gl->Disable(GL_SCISSOR_TEST);
        }
        gl->DrawArrays(GL_TRIANGLES, static_cast<GLint>(command.first), static_cast<GLsizei>(command.count));
        // Fills are not counted, as they leave the loop earlier.
        ++drawCalls_;
    }
    if (!blending) gl->Enable(GL_BLEND);
    gl->Disable(GL_DEPTH_TEST);
    gl->Disable(GL_SCISSOR_TEST);
    gl->DepthMask(GL_TRUE);
    // The matrix and the clip stay as they are, so more triangles can be added without a new
    // Begin.
    vertices_.clear();
    commands_.clear();
}

}  // namespace engine
