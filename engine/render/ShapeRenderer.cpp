/*
 * Turns a shape into a local outline, cuts it into triangles and hands them to the batch in world
 * space. Circles, being convex, take the cheap zigzag cut; rectangles and polygons go through ear
 * clipping, which copes with concave outlines. Both cuts return indices into the outline, three
 * per triangle.
 */
#include "engine/render/ShapeRenderer.h"

#include "engine/core/Transform.h"
#include "engine/render/DrawBatch.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Twice the signed area of the triangle o, a, b: positive when it turns counter-clockwise, zero
// when the points are in line.
float Cross(const glm::vec2& o, const glm::vec2& a, const glm::vec2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Expects a, b, c counter-clockwise. Points on an edge count as inside.
bool InTriangle(const glm::vec2& p, const glm::vec2& a, const glm::vec2& b, const glm::vec2& c) {
    return Cross(a, b, p) >= 0.0f && Cross(b, c, p) >= 0.0f && Cross(c, a, p) >= 0.0f;
}

// A convex outline of `n` corners cut by a zigzag across it (0, 1, n-1, 2, n-2, ...): the same
// area as a fan, in wide triangles instead of slivers meeting at one corner, so the rasteriser
// visits each pixel block fewer times.
std::vector<uint32_t> ZigzagFan(size_t n) {
    // For n = 5 the order is 0, 1, 4, 2, 3, giving triangles (0,1,4), (1,4,2) and (4,2,3).
    // Neighbouring triangles alternate in winding.
    std::vector<uint32_t> order = {0};
    for (uint32_t low = 1, high = static_cast<uint32_t>(n) - 1; low <= high;) {
        order.push_back(low++);
        if (low <= high) order.push_back(high--);
    }
    std::vector<uint32_t> out;
    for (size_t i = 0; i + 2 < order.size(); ++i) out.insert(out.end(), {order[i], order[i + 1], order[i + 2]});
    return out;
}

}  // namespace

std::vector<uint32_t> ShapeRenderer::Triangulate(const std::vector<glm::vec2>& polygon) {
    std::vector<uint32_t> out;
    const size_t n = polygon.size();
    if (n < 3) return out;
    float area = 0.0f;
    // The sum is twice the signed area: 2 for a counter-clockwise unit square, -2 for a clockwise
    // one. Its sign decides whether the ring below is reversed.
    for (size_t i = 0; i < n; ++i) area += Cross({0, 0}, polygon[i], polygon[(i + 1) % n]);
    if (std::abs(area) < 1e-12f) return out;
    // Ear clipping on a counter-clockwise copy of the index ring.
    std::vector<uint32_t> ring(n);
    for (size_t i = 0; i < n; ++i) ring[i] = static_cast<uint32_t>(area > 0 ? i : n - 1 - i);
    size_t guard = 0;
    while (ring.size() > 3 && guard < n * n) {
        ++guard;
        bool clipped = false;
        for (size_t i = 0; i < ring.size(); ++i) {
            const uint32_t ia = ring[(i + ring.size() - 1) % ring.size()], ib = ring[i], ic = ring[(i + 1) % ring.size()];
            const glm::vec2 &a = polygon[ia], &b = polygon[ib], &c = polygon[ic];
            // Only a corner turning left can be an ear, which is why the ring has to be
            // counter-clockwise.
            if (Cross(a, b, c) <= 0.0f) continue;  // reflex or flat
            bool empty = true;
            for (uint32_t other : ring) {
                if (other == ia || other == ib || other == ic) continue;
                if (InTriangle(polygon[other], a, b, c)) {
                    empty = false;
                    break;
                }
            }
            if (!empty) continue;
            out.insert(out.end(), {ia, ib, ic});
            ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
            // The erase shifted the ring, so the search starts over. A simple polygon of n corners
            // ends up as n - 2 triangles.
            break;
        }
        if (!clipped) break;  // not a simple polygon; keep what was clipped
    }
    if (ring.size() == 3) out.insert(out.end(), {ring[0], ring[1], ring[2]});
    return out;
}

void ShapeRenderer::Draw(DrawBatch& batch, const Camera&) {
    if (color.a <= 0.0f) return;
    std::vector<glm::vec2> outline;
    switch (shape) {
        case ShapeKind::Rectangle:
            outline = {{-size.x * 0.5f, -size.y * 0.5f}, {size.x * 0.5f, -size.y * 0.5f},
                       {size.x * 0.5f, size.y * 0.5f}, {-size.x * 0.5f, size.y * 0.5f}};
            break;
        case ShapeKind::Circle: {
            // At least 3 sides to enclose an area, and at most 1024 to bound the vertex count.
            const int sides = std::clamp(segments, 3, 1024);
            for (int i = 0; i < sides; ++i) {
                const float angle = 2.0f * 3.14159265358979f * static_cast<float>(i) / static_cast<float>(sides);
                outline.push_back({std::cos(angle) * radius, std::sin(angle) * radius});
            }
            break;
        }
        case ShapeKind::Polygon: outline = points; break;
    }
    const std::vector<uint32_t> indices = shape == ShapeKind::Circle ? ZigzagFan(outline.size()) : Triangulate(outline);
    if (indices.empty()) return;
    const glm::mat4& world = transform().localToWorldMatrix();
    const uint32_t c = color.ToRgba8();
    std::vector<DrawVertex> vertices;
    vertices.reserve(indices.size());
    for (uint32_t index : indices) {
        const glm::vec2& p = outline[index];
        // Corners shared by triangles are repeated, as the batch gets a plain vertex list without
        // indices.
        vertices.push_back({glm::vec3(world * glm::vec4(p, 0.0f, 1.0f)), {0, 0}, c});
    }
    batch.AddTriangles(vertices.data(), vertices.size(), nullptr);
}

}  // namespace engine
