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

}  // namespace

DrawBatch::DrawBatch(bool gles) : gles_(gles) {
    GlFunctions* gl = CurrentGl();
    if (!gl) throw std::runtime_error("DrawBatch: no render context");
    const std::string header = gles_ ? "#version 300 es\nprecision mediump float;\n" : "#version 330 core\n";
    unsigned vs = Compile(*gl, GL_VERTEX_SHADER, header + kVertexShader);
    unsigned fs = 0;
    try {
        fs = Compile(*gl, GL_FRAGMENT_SHADER, header + kFragmentShader);
    } catch (...) {
        gl->DeleteShader(vs);
        throw;
    }
    program_ = gl->CreateProgram();
    gl->AttachShader(program_, vs);
    gl->AttachShader(program_, fs);
    gl->BindAttribLocation(program_, 0, "aPosition");
    gl->BindAttribLocation(program_, 1, "aUv");
    gl->BindAttribLocation(program_, 2, "aColor");
    gl->LinkProgram(program_);
    gl->DeleteShader(vs);
    gl->DeleteShader(fs);
    GLint ok = 0;
    gl->GetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        gl->GetProgramInfoLog(program_, sizeof log, nullptr, log);
        gl->DeleteProgram(program_);
        throw std::runtime_error(std::string("DrawBatch: shader does not link: ") + log);
    }
    viewProjectionLocation_ = gl->GetUniformLocation(program_, "uViewProjection");
    gl->UseProgram(program_);
    gl->Uniform1i(gl->GetUniformLocation(program_, "uTexture"), 0);

    gl->GenVertexArrays(1, &vertexArray_);
    gl->GenBuffers(1, &buffer_);
    gl->BindVertexArray(vertexArray_);
    gl->BindBuffer(GL_ARRAY_BUFFER, buffer_);
    gl->EnableVertexAttribArray(0);
    gl->EnableVertexAttribArray(1);
    gl->EnableVertexAttribArray(2);
    gl->VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(DrawVertex),
                            reinterpret_cast<const void*>(offsetof(DrawVertex, position)));
    gl->VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(DrawVertex),
                            reinterpret_cast<const void*>(offsetof(DrawVertex, uv)));
    gl->VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(DrawVertex),
                            reinterpret_cast<const void*>(offsetof(DrawVertex, color)));
}

DrawBatch::~DrawBatch() {
    GlFunctions* gl = CurrentGl();
    if (!gl) return;
    gl->DeleteBuffers(1, &buffer_);
    gl->DeleteVertexArrays(1, &vertexArray_);
    gl->DeleteProgram(program_);
}

void DrawBatch::SetClip(std::optional<glm::ivec4> clip) { clip_ = clip; }

void DrawBatch::Begin(const glm::mat4& viewProjection) {
    viewProjection_ = viewProjection;
    clip_.reset();
    vertices_.clear();
    commands_.clear();
}

void DrawBatch::AddTriangles(const DrawVertex* vertices, size_t count, Texture* texture, bool depthTest) {
    if (count < 3) return;
    count -= count % 3;
    if (!texture) texture = Texture::White().get();
    const size_t first = vertices_.size();
    vertices_.insert(vertices_.end(), vertices, vertices + count);
    if (texture->flippedVertically()) {
        for (size_t i = first; i < vertices_.size(); ++i) vertices_[i].uv.y = 1.0f - vertices_[i].uv.y;
    }
    Command* last = commands_.empty() ? nullptr : &commands_.back();
    if (last && last->texture == texture && last->depthTest == depthTest && last->clip == clip_) {
        last->count += count;
    } else {
        commands_.push_back({texture, depthTest, clip_, first, count});
    }
}

void DrawBatch::AddQuad(const glm::vec3 (&corners)[4], const glm::vec4& uv, const Color& color, Texture* texture) {
    const uint32_t c = color.ToRgba8();
    const DrawVertex bl{corners[0], {uv.x, uv.w}, c}, br{corners[1], {uv.z, uv.w}, c};
    const DrawVertex tr{corners[2], {uv.z, uv.y}, c}, tl{corners[3], {uv.x, uv.y}, c};
    const DrawVertex quad[6] = {bl, br, tr, bl, tr, tl};
    AddTriangles(quad, 6, texture);
}

void DrawBatch::AddStrip(const std::vector<glm::vec3>& points, const std::vector<float>& widths,
                         const std::vector<Color>& colors, bool loop) {
    const size_t n = points.size();
    if (n < 2 || widths.size() != n || colors.size() != n) return;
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
        glm::vec2 before = hasPrev ? segmentNormal((i + n - 1) % n, i) : glm::vec2(0.0f);
        glm::vec2 after = hasNext ? segmentNormal(i, (i + 1) % n) : glm::vec2(0.0f);
        if (before == glm::vec2(0.0f)) before = after;
        if (after == glm::vec2(0.0f)) after = before;
        glm::vec2 mitre = before + after;
        const float length = glm::length(mitre);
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

void DrawBatch::Flush() {
    GlFunctions* gl = CurrentGl();
    if (!gl || vertices_.empty()) {
        vertices_.clear();
        commands_.clear();
        return;
    }
    gl->UseProgram(program_);
    gl->UniformMatrix4fv(viewProjectionLocation_, 1, GL_FALSE, glm::value_ptr(viewProjection_));
    gl->BindVertexArray(vertexArray_);
    gl->BindBuffer(GL_ARRAY_BUFFER, buffer_);
    gl->BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(DrawVertex)), vertices_.data(),
                   GL_STREAM_DRAW);
    gl->ActiveTexture(GL_TEXTURE0);
    for (const Command& command : commands_) {
        if (command.texture->BindHandle() == 0) Texture::White()->BindHandle();
        if (command.depthTest) {
            gl->Enable(GL_DEPTH_TEST);
            gl->DepthMask(GL_TRUE);
        } else {
            gl->Disable(GL_DEPTH_TEST);
            gl->DepthMask(GL_FALSE);
        }
        if (command.clip) {
            gl->Enable(GL_SCISSOR_TEST);
            gl->Scissor(command.clip->x, command.clip->y, std::max(command.clip->z, 0), std::max(command.clip->w, 0));
        } else {
            gl->Disable(GL_SCISSOR_TEST);
        }
        gl->DrawArrays(GL_TRIANGLES, static_cast<GLint>(command.first), static_cast<GLsizei>(command.count));
        ++drawCalls_;
    }
    gl->Disable(GL_DEPTH_TEST);
    gl->Disable(GL_SCISSOR_TEST);
    gl->DepthMask(GL_TRUE);
    vertices_.clear();
    commands_.clear();
}

}  // namespace engine
