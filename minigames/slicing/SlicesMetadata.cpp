/*
 * Splits a triangle mesh along a plane into separate vertex and index lists for the two sides. The
 * constructor runs the whole cut: each triangle goes whole to one side or is split into three, and
 * each split records a pair of points on the plane. For a solid object those pairs become cap
 * faces; otherwise back faces may be added. Smoothing comes last because it needs the final lists.
 * Mesh then hands out a side's result.
 */
#include "minigames/slicing/SlicesMetadata.h"

#include "engine/base/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>

namespace Fizzmoor::Slicing {
namespace {

// The length is twice the triangle's area and the direction follows the winding. Smooth uses that
// length to give larger triangles more weight.
glm::vec3 FaceNormal(glm::vec3 a, glm::vec3 b, glm::vec3 c) { return glm::cross(b - a, c - a); }

glm::vec3 NormalisedOrZero(glm::vec3 v) {
    const float length = glm::length(v);
    return (length > 0.0f && std::isfinite(length)) ? v / length : glm::vec3(0.0f);
}

}  // namespace

std::size_t SlicesMetadata::PositionHash::operator()(const PositionKey& key) const {
    std::size_t h = std::bit_cast<uint32_t>(key.x);
    h = h * 0x9E3779B97F4A7C15ull ^ std::bit_cast<uint32_t>(key.y);
    h = h * 0x9E3779B97F4A7C15ull ^ std::bit_cast<uint32_t>(key.z);
    return h ^ (h >> 29);
}

// Positions compare exactly: -0 equals 0 and NaN equals nothing.
std::optional<SlicesMetadata::PositionKey> SlicesMetadata::KeyOf(glm::vec3 p) {
    if (std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z)) return std::nullopt;
    // Adding 0 turns -0 into +0. The hash reads raw bits, where the two differ, so equal positions
    // would otherwise hash apart.
    return PositionKey{p.x + 0.0f, p.y + 0.0f, p.z + 0.0f};
}

SlicesMetadata::SlicesMetadata(const SlicePlane& plane, const SliceMesh& source, const SliceOptions& options)
    : plane_(plane), options_(options) {
    Cut(source);
}

void SlicesMetadata::Cut(const SliceMesh& source) {
    // The code below reads vertices by index without checking. Returning here leaves both sides
    // empty, so Mesh gives empty meshes.
    if (!source.IsValid()) {
        engine::LogError(fmt::format("SlicesMetadata: cannot cut a malformed mesh ({} vertices, {} indices)",
                                     source.vertices.size(), source.triangles.size()));
        return;
    }
    // A corner's normal and texture coordinate come from the first source vertex at its position.
    PositionIndex firstSource;
    firstSource.reserve(source.vertices.size());
    for (uint32_t i = 0; i < source.vertices.size(); ++i) {
        // emplace keeps an existing entry, so the lowest index wins: if vertices 2 and 9 share a
        // position, both use the normal and texture coordinate of 2.
        if (auto key = KeyOf(source.vertices[i])) firstSource.emplace(*key, i);
    }
    auto cornerOf = [&](uint32_t index) {
        uint32_t first = index;
        if (auto key = KeyOf(source.vertices[index])) first = firstSource.at(*key);
        Corner corner{source.vertices[index], glm::vec3(0.0f), glm::vec2(0.0f)};
        if (!source.normals.empty()) corner.normal = source.normals[first];
        if (!source.uv.empty()) corner.uv = source.uv[first];
        return corner;
    };

    for (auto& side : sides_) side.firstAt.reserve(source.vertices.size());
    for (std::size_t t = 0; t + 2 < source.triangles.size(); t += 3) {
        const std::array<Corner, 3> corners{cornerOf(source.triangles[t]), cornerOf(source.triangles[t + 1]),
                                            cornerOf(source.triangles[t + 2])};
        std::array<bool, 3> positive{};
        // A corner exactly on the plane counts as negative. With distances 0, 0 and 2 the triangle
        // is still split, at its two corners on the plane, so that edge is recorded for the cap.
        for (int i = 0; i < 3; ++i) positive[i] = plane_.SignedDistance(corners[i].position) > 0.0f;
        if (positive[0] == positive[1] && positive[1] == positive[2]) {
            AddTriangle(positive[0] ? MeshSide::Positive : MeshSide::Negative, corners[0], corners[1], corners[2],
                        true);
        } else {
            SplitTriangle(corners, positive);
        }
    }

    if (options_.isSolid) {
        CloseCut();
    } else if (options_.createReverseWindings) {
        for (auto& side : sides_) AddBackFaces(side);
    }
    if (options_.smoothVertices) {
        for (auto& side : sides_) Smooth(side);
    }
    engine::LogInfo(fmt::format("Original Verts Count: {0}\tPositive Verts Count: {1}\tNegative Verts Count: {2}",
                                source.vertices.size(), sides_[0].vertices.size(), sides_[1].vertices.size()));
}

// One corner lies apart from the other two, so its side gets one triangle and the other side a
// four-sided piece made of two. The source winding is kept in each case: with C alone, the piece
// a, b, p, q becomes a, b, p and a, p, q.
void SlicesMetadata::SplitTriangle(const std::array<Corner, 3>& c, const std::array<bool, 3>& positive) {
    const Corner& a = c[0];
    const Corner& b = c[1];
    const Corner& cc = c[2];
    auto sideOf = [](bool isPositive) { return isPositive ? MeshSide::Positive : MeshSide::Negative; };
    Corner p, q;
    if (positive[0] == positive[1]) {  // C alone
        p = Crossing(b, cc);
        q = Crossing(cc, a);
        AddFaceTriangle(sideOf(positive[0]), a, b, p);
        AddFaceTriangle(sideOf(positive[0]), a, p, q);
        AddFaceTriangle(sideOf(positive[2]), p, cc, q);
    } else if (positive[0] == positive[2]) {  // B alone
        p = Crossing(a, b);
        q = Crossing(b, cc);
        AddFaceTriangle(sideOf(positive[0]), a, p, cc);
        AddFaceTriangle(sideOf(positive[0]), p, q, cc);
        AddFaceTriangle(sideOf(positive[1]), p, b, q);
    } else {  // A alone
        p = Crossing(a, b);
        q = Crossing(a, cc);
        AddFaceTriangle(sideOf(positive[0]), a, p, q);
        AddFaceTriangle(sideOf(positive[1]), p, b, cc);
        AddFaceTriangle(sideOf(positive[1]), p, cc, q);
    }
    // CloseCut reads this list two at a time, so both ends of a segment must be added together.
    pointsAlongPlane_.push_back(p.position);
    pointsAlongPlane_.push_back(q.position);
}

SlicesMetadata::Corner SlicesMetadata::Crossing(const Corner& from, const Corner& to) const {
    const glm::vec3 direction = to.position - from.position;
    const float along = glm::dot(plane_.normal, direction);
    float t = 0.0f;
    // Distance changes evenly along the edge: going from 2 to -1, along is -3 and t is 2/3. When
    // no finite t results, it falls back to 0, the `from` corner.
    if (along != 0.0f && std::isfinite(along)) t = -plane_.SignedDistance(from.position) / along;
    if (!std::isfinite(t)) t = 0.0f;
    Corner out{from.position + direction * t, glm::vec3(0.0f), glm::vec2(0.0f)};
    if (options_.sprite) {
        const glm::vec2 low = options_.sprite->Minimum();
        const glm::vec2 span = options_.sprite->Maximum() - low;
        const glm::vec2 point{out.position.x, out.position.y};
        // For a 100 by 100 pixel sprite with pivot 50, 50 and 100 pixels per unit, low is -0.5 and
        // span is 1, so x = 0.25 gives 0.75. An axis with no extent gives 0.
        out.uv = glm::vec2(span.x != 0.0f ? (point.x - low.x) / span.x : 0.0f,
                           span.y != 0.0f ? (point.y - low.y) / span.y : 0.0f);
    } else {
        const float blend = std::clamp(glm::distance(from.position, out.position), 0.0f, 1.0f);
        out.uv = glm::mix(from.uv, to.uv, std::isfinite(blend) ? blend : 0.0f);
    }
    return out;
}

void SlicesMetadata::AddFaceTriangle(MeshSide side, const Corner& a, const Corner& b, const Corner& c) {
    const glm::vec3 normal = FaceNormal(a.position, b.position, c.position);
    AddTriangle(side, Corner{a.position, normal, a.uv}, Corner{b.position, normal, b.uv},
                Corner{c.position, normal, c.uv}, options_.shareVertices);
}

void SlicesMetadata::AddTriangle(MeshSide sideId, const Corner& a, const Corner& b, const Corner& c, bool share) {
    Side& side = SideOf(sideId);
    const uint32_t ia = AddCorner(side, a, share);
    const uint32_t ib = AddCorner(side, b, share);
    const uint32_t ic = AddCorner(side, c, share);
    side.triangles.insert(side.triangles.end(), {ia, ib, ic});
}

uint32_t SlicesMetadata::AddCorner(Side& side, const Corner& corner, bool share) {
    const auto key = KeyOf(corner.position);
    if (share && key) {
        // A reused corner keeps the normal and texture coordinate stored first; the new ones are
        // dropped. A NaN position has no key, so it is appended each time.
        if (auto found = side.firstAt.find(*key); found != side.firstAt.end()) return found->second;
    }
    const auto index = static_cast<uint32_t>(side.vertices.size());
    side.vertices.push_back(corner.position);
    side.normals.push_back(corner.normal);
    side.uv.push_back(corner.uv);
    if (!key) return index;
    return side.firstAt.emplace(*key, index).first->second;
}

// Joins each recorded segment to one middle point, making a fan of triangles for both sides. The
// middle is halfway between the first point and the one farthest from it: (0, 0, 0) and (2, 2, 0)
// give (1, 1, 0). The fan fits an outline that can be seen whole from there, as a convex one can.
void SlicesMetadata::CloseCut() {
    if (pointsAlongPlane_.empty()) return;
    const glm::vec3 first = pointsAlongPlane_.front();
    glm::vec3 farthest = first;
    float farthestDistance = 0.0f;
    for (const glm::vec3& point : pointsAlongPlane_) {
        const float d = glm::distance(first, point);
        if (d > farthestDistance) {
            farthestDistance = d;
            farthest = point;
        }
    }
    const glm::vec3 halfway = (first + farthest) * 0.5f;

    std::array<Side, 2> caps;
    auto addCap = [](Side& cap, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 normal) {
        for (glm::vec3 p : {a, b, c}) {
            cap.triangles.push_back(static_cast<uint32_t>(cap.vertices.size()));
            cap.vertices.push_back(p);
            cap.normals.push_back(normal);
            cap.uv.emplace_back(0.0f, 0.0f);
        }
    };
    for (std::size_t i = 0; i + 1 < pointsAlongPlane_.size(); i += 2) {
        const glm::vec3 a = pointsAlongPlane_[i];
        const glm::vec3 b = pointsAlongPlane_[i + 1];
        const glm::vec3 n = NormalisedOrZero(FaceNormal(halfway, b, a));
        // Segments come in no fixed direction, so the winding is chosen from the plane normal. The
        // positive piece lies where the normal points, so its cap must face against the normal,
        // and the negative cap along it.
        if (glm::dot(n, plane_.normal) > 0.0f) {
            addCap(caps[0], halfway, a, b, -n);
            addCap(caps[1], halfway, b, a, n);
        } else {
            addCap(caps[0], halfway, b, a, n);
            addCap(caps[1], halfway, a, b, -n);
        }
    }
    // Caps go in front of the side's lists; the side's own indices move up.
    for (int s = 0; s < 2; ++s) {
        Side& side = sides_[s];
        Side& cap = caps[s];
        const auto shift = static_cast<uint32_t>(cap.vertices.size());
        // Four segments give 12 cap vertices, so index 5 becomes 17. This must come before the cap
        // triangles are inserted, since their indices already count from the front.
        for (uint32_t& index : side.triangles) index += shift;
        for (auto& [key, index] : side.firstAt) index += shift;
        side.vertices.insert(side.vertices.begin(), cap.vertices.begin(), cap.vertices.end());
        side.normals.insert(side.normals.begin(), cap.normals.begin(), cap.normals.end());
        side.uv.insert(side.uv.begin(), cap.uv.begin(), cap.uv.end());
        side.triangles.insert(side.triangles.begin(), cap.triangles.begin(), cap.triangles.end());
    }
}

// Back faces need their own vertices because their normals point the other way. Reversing the
// order turns the winding: with 4 vertices, triangle 0, 1, 2 gains 6, 5, 4.
void SlicesMetadata::AddBackFaces(Side& side) {
    const auto count = static_cast<uint32_t>(side.vertices.size());
    for (uint32_t i = 0; i < count; ++i) {
        side.vertices.push_back(side.vertices[i]);
        side.uv.push_back(side.uv[i]);
        side.normals.push_back(-side.normals[i]);
    }
    const std::size_t triangleCount = side.triangles.size();
    for (std::size_t t = 0; t + 2 < triangleCount; t += 3) {
        const uint32_t a = side.triangles[t], b = side.triangles[t + 1], c = side.triangles[t + 2];
        side.triangles.insert(side.triangles.end(), {c + count, b + count, a + count});
    }
}

// Sums the face normals at each vertex, then normalises. Back faces have separate vertices, so
// their sums do not cancel the front ones, and each cap corner belongs to one triangle, so caps
// stay flat.
void SlicesMetadata::Smooth(Side& side) {
    std::vector<glm::vec3> sums(side.vertices.size(), glm::vec3(0.0f));
    for (std::size_t t = 0; t + 2 < side.triangles.size(); t += 3) {
        const uint32_t a = side.triangles[t], b = side.triangles[t + 1], c = side.triangles[t + 2];
        const glm::vec3 n = FaceNormal(side.vertices[a], side.vertices[b], side.vertices[c]);
        sums[a] += n;
        sums[b] += n;
        sums[c] += n;
    }
    for (std::size_t i = 0; i < sums.size(); ++i) side.normals[i] = NormalisedOrZero(sums[i]);
}

// Refills one mesh stored in the side and returns a reference to it. A later call for the same
// side rewrites that mesh, and the reference must not outlive this object.
const SliceMesh& SlicesMetadata::Mesh(MeshSide sideId) {
    Side& side = SideOf(sideId);
    if (!side.mesh) side.mesh.emplace();
    side.mesh->vertices = side.vertices;
    side.mesh->triangles = side.triangles;
    side.mesh->normals = side.normals;
    side.mesh->uv = side.uv;
    return *side.mesh;
}

}  // namespace Fizzmoor::Slicing
