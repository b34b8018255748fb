/*
 * Turns an outline into convex, counter-clockwise polygons within Box2D's limits. The points are
 * checked, thinned of repeats and straight runs, and put in counter-clockwise order. An outline
 * that already qualifies becomes one piece; otherwise ear clipping cuts it into triangles. Pieces
 * are appended to the caller's list, and an empty return means at least one was added.
 */
#include "engine/physics2d/ConvexPieces.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Twice the signed area of the triangle, positive when b lies left of the line from o through a:
// (0,0), (1,0), (0,1) gives 1.
float Cross(const glm::vec2& o, const glm::vec2& a, const glm::vec2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

float SignedArea(const std::vector<glm::vec2>& points) {
    float area = 0.0f;
    for (size_t i = 0, n = points.size(); i < n; ++i) {
        const glm::vec2& a = points[i];
        const glm::vec2& b = points[(i + 1) % n];
        area += a.x * b.y - b.x * a.y;
    }
    return area * 0.5f;
}

// Counter-clockwise, convex, edges long enough, area above the tolerance.
bool Usable(const std::vector<glm::vec2>& piece) {
    const float minimum = MinimumFeatureSize();
    if (piece.size() < 3 || piece.size() > static_cast<size_t>(b2_maxPolygonVertices)) return false;
    if (SignedArea(piece) <= minimum * minimum) return false;
    for (size_t i = 0, n = piece.size(); i < n; ++i) {
        if (glm::length(piece[(i + 1) % n] - piece[i]) < minimum) return false;
        if (Cross(piece[i], piece[(i + 1) % n], piece[(i + 2) % n]) <= 0.0f) return false;
    }
    return true;
}

// The tests are strict, so a point on the triangle's border does not count as inside and does not
// block an ear.
bool InsideTriangle(const glm::vec2& p, const glm::vec2& a, const glm::vec2& b, const glm::vec2& c) {
    return Cross(a, b, p) > 0.0f && Cross(b, c, p) > 0.0f && Cross(c, a, p) > 0.0f;
}

}  // namespace

float MinimumFeatureSize() { return b2_linearSlop; }

std::string AppendConvexPieces(std::vector<glm::vec2> points, std::vector<Collider2D::Shape>& out) {
    for (const glm::vec2& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return "a point is not finite";
    }
    // Drop repeated points, closing point included.
    std::vector<glm::vec2> unique;
    for (const glm::vec2& p : points) {
        // Measured from the last point kept, not the last one read, so a run of tiny steps still
        // yields a point once they add up.
        if (unique.empty() || glm::length(p - unique.back()) >= MinimumFeatureSize()) unique.push_back(p);
    }
    while (unique.size() > 1 && glm::length(unique.front() - unique.back()) < MinimumFeatureSize()) unique.pop_back();
    // Drop points in the middle of straight runs; they would block the convexity tests.
    for (bool removed = true; removed && unique.size() >= 3;) {
        removed = false;
        for (size_t i = 0, n = unique.size(); i < n; ++i) {
            if (std::abs(Cross(unique[(i + n - 1) % n], unique[i], unique[(i + 1) % n])) <= 1e-7f) {
                unique.erase(unique.begin() + static_cast<std::ptrdiff_t>(i));
                removed = true;
                // Removing a point changes its neighbours' corners, so the scan starts over.
                break;
            }
        }
    }
    if (unique.size() < 3) return "it has fewer than three distinct points";
    const float area = SignedArea(unique);
    const float minimum = MinimumFeatureSize();
    if (std::abs(area) <= minimum * minimum) return "its area is zero";
    // The corner tests below take a left turn as convex, which holds only for counter-clockwise
    // order.
    if (area < 0.0f) std::reverse(unique.begin(), unique.end());

    if (Usable(unique)) {
        out.push_back({Collider2D::Shape::Kind::Polygon, unique, 0.0f});
        return "";
    }
    // Ear clipping into triangles; slivers are dropped.
    std::vector<glm::vec2> ring = unique;
    size_t added = 0;
    // Limits the passes, since a self-crossing outline may never offer an ear: 5 points allow 33.
    size_t guard = ring.size() * ring.size() + 8;
    size_t i = 0;
    while (ring.size() > 3 && guard-- > 0) {
        const size_t n = ring.size();
        const glm::vec2& a = ring[(i + n - 1) % n];
        const glm::vec2& b = ring[i % n];
        const glm::vec2& c = ring[(i + 1) % n];
        bool ear = Cross(a, b, c) > 0.0f;
        for (size_t k = 0; ear && k < n; ++k) {
            const glm::vec2& p = ring[k];
            // Compared by address, so another vertex at the same place as a corner is still
            // tested.
            if (&p == &a || &p == &b || &p == &c) continue;
            if (InsideTriangle(p, a, b, c)) ear = false;
        }
        if (ear) {
            // The corners are copied here because a, b and c refer into the ring and are invalid
            // after the erase.
            std::vector<glm::vec2> triangle{a, b, c};
            if (Usable(triangle)) {
                out.push_back({Collider2D::Shape::Kind::Polygon, triangle, 0.0f});
                ++added;
            }
            // The corner goes even when its triangle was too thin to keep, so the ring shrinks.
            // The index stays, as it now names the next corner.
            ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i % n));
        } else {
            ++i;
        }
    }
    if (ring.size() == 3 && Usable(ring)) {
        out.push_back({Collider2D::Shape::Kind::Polygon, ring, 0.0f});
        ++added;
    }
    if (added == 0) return "its area is zero";
    return "";
}

}  // namespace engine
