/*
 * Cuts small meshes with SlicesMetadata directly, without a scene, and checks the geometry of both
 * sides. Constructing the object performs the cut; the tests then fetch each side through Mesh and
 * compare counts, areas, signed volumes, windings, normals and texture coordinates with values
 * worked out by hand. SignedVolume shows whether a piece is closed and wound outward, and Area
 * whether surface was lost or doubled. The last tests cover the log line and degenerate input.
 */
#include "minigames/slicing/SlicesMetadata.h"

#include "engine/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Fizzmoor::Slicing {
namespace {

// Side 1, centred on the origin, so its faces lie at -0.5 and 0.5. It has 24 vertices for 8
// corners.
SliceMesh Cube() { return SliceMesh::FromMesh(engine::Mesh::Cube()); }

// Signed volume by the divergence theorem: a closed, outward-wound mesh gives its volume.
float SignedVolume(const SliceMesh& mesh) {
    // Each triangle spans a tetrahedron with the origin, of signed volume a . (b x c) / 6.
    // Triangles facing away from the origin add and those facing it subtract, so on a closed mesh
    // the parts outside cancel. On an open mesh the sum depends on where the origin lies.
    float volume = 0.0f;
    for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
        const glm::vec3 a = mesh.vertices[mesh.triangles[t]];
        const glm::vec3 b = mesh.vertices[mesh.triangles[t + 1]];
        const glm::vec3 c = mesh.vertices[mesh.triangles[t + 2]];
        volume += glm::dot(a, glm::cross(b, c)) / 6.0f;
    }
    return volume;
}

float Area(const SliceMesh& mesh) {
    float area = 0.0f;
    // Writing t + 2 < size rather than t < size - 2 keeps an empty mesh from wrapping the unsigned
    // size.
    for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
        const glm::vec3 a = mesh.vertices[mesh.triangles[t]];
        // Half the length of the cross product ignores winding, so back faces count as extra area.
        area += 0.5f * glm::length(glm::cross(mesh.vertices[mesh.triangles[t + 1]] - a,
                                              mesh.vertices[mesh.triangles[t + 2]] - a));
    }
    return area;
}

// Off centre on purpose of the checks: heights of 0.4 above and 0.6 below tell the two sides
// apart, and no cube corner lies on the plane.
const SlicePlane kMiddle = SlicePlane::Through({0.0f, 0.1f, 0.0f}, {0.0f, 1.0f, 0.0f});

TEST(SlicesMetadataTest, SolidCubeCutGetsCapsThatCloseBothPieces) {
    SlicesMetadata cut(kMiddle, Cube(), SliceOptions{.isSolid = true, .sprite = {}});
    const SliceMesh& positive = cut.Mesh(MeshSide::Positive);
    // Each side keeps its own mesh, so the positive reference stays usable here; another call for
    // the same side would refill it.
    const SliceMesh& negative = cut.Mesh(MeshSide::Negative);
    ASSERT_TRUE(positive.IsValid());
    ASSERT_TRUE(negative.IsValid());
    // Four side faces of two triangles each cross the plane: 16 crossing points, 8 cap triangles a side.
    EXPECT_EQ(cut.pointsAlongPlane().size(), 16u);
    // 1 x 1 x 0.4. A missing or inward-facing cap would change the sum, since the plane does not
    // pass through the origin.
    EXPECT_NEAR(SignedVolume(positive), 0.4f, 1e-5f);
    EXPECT_NEAR(SignedVolume(negative), 0.6f, 1e-5f);
    // The outer face, four side strips of 1 x 0.4 and the cap: 1 + 1.6 + 1 = 3.6. The negative
    // piece gives 4.4.
    EXPECT_NEAR(Area(positive), 1.0f + 4 * 0.4f + 1.0f, 1e-5f);
    EXPECT_NEAR(Area(negative), 1.0f + 4 * 0.6f + 1.0f, 1e-5f);
    for (glm::vec3 v : positive.vertices) EXPECT_GE(v.y, 0.1f - 1e-6f);
    for (glm::vec3 v : negative.vertices) EXPECT_LE(v.y, 0.1f + 1e-6f);
    // The caps come first, with texture coordinate (0, 0) and a normal facing out of the piece.
    for (int i = 0; i < 8 * 3; ++i) {
        EXPECT_EQ(positive.uv[positive.triangles[i]], glm::vec2(0.0f));
        EXPECT_NEAR(positive.normals[positive.triangles[i]].y, -1.0f, 1e-5f);
        EXPECT_NEAR(negative.normals[negative.triangles[i]].y, 1.0f, 1e-5f);
    }
}

TEST(SlicesMetadataTest, OpenCubeCutHasNoCapsAndBackFacesOnlyWhenAsked) {
    SlicesMetadata open(kMiddle, Cube(), SliceOptions{});
    SlicesMetadata solid(kMiddle, Cube(), SliceOptions{.isSolid = true, .sprite = {}});
    SlicesMetadata twoSided(kMiddle, Cube(), SliceOptions{.createReverseWindings = true, .sprite = {}});
    for (MeshSide side : {MeshSide::Positive, MeshSide::Negative}) {
        const SliceMesh& plain = open.Mesh(side);
        const SliceMesh& capped = solid.Mesh(side);
        const SliceMesh& doubled = twoSided.Mesh(side);
        // One cap triangle for each of the 8 split triangles on either side.
        EXPECT_EQ(capped.TriangleCount(), plain.TriangleCount() + 8);
        ASSERT_EQ(doubled.TriangleCount(), 2 * plain.TriangleCount());
        ASSERT_EQ(doubled.vertices.size(), 2 * plain.vertices.size());
        // Every triangle again in reverse order on the copied vertices, whose normals are negated.
        const std::size_t n = plain.triangles.size();
        const auto count = static_cast<uint32_t>(plain.vertices.size());
        for (std::size_t t = 0; t < n; t += 3) {
            // With 20 plain vertices, triangle (0, 1, 2) comes back as (22, 21, 20): reversed, and
            // shifted past the originals.
            EXPECT_EQ(doubled.triangles[n + t], plain.triangles[t + 2] + count);
            EXPECT_EQ(doubled.triangles[n + t + 2], plain.triangles[t] + count);
        }
        for (uint32_t i = 0; i < count; ++i) {
            EXPECT_EQ(doubled.vertices[i + count], plain.vertices[i]);
            EXPECT_EQ(doubled.normals[i + count], -plain.normals[i]);
        }
        // Each triangle and its reversed copy have opposite signed volumes, so the sum is 0
        // although the mesh is open.
        EXPECT_NEAR(SignedVolume(doubled), 0.0f, 1e-5f);
    }
}

TEST(SlicesMetadataTest, PlaneThatMissesLeavesTheWholeMeshOnOneSide) {
    for (float height : {2.0f, -2.0f}) {
        SCOPED_TRACE(height);
        SlicesMetadata cut(SlicePlane::Through({0.0f, height, 0.0f}, {0.0f, 1.0f, 0.0f}), Cube(),
                           SliceOptions{.isSolid = true, .sprite = {}});
        // A plane at y = 2 has the cube below it, on the negative side; at y = -2 the cube is on
        // the positive side.
        const SliceMesh& whole = cut.Mesh(height > 0 ? MeshSide::Negative : MeshSide::Positive);
        const SliceMesh& empty = cut.Mesh(height > 0 ? MeshSide::Positive : MeshSide::Negative);
        EXPECT_TRUE(empty.vertices.empty());
        EXPECT_TRUE(empty.triangles.empty());
        EXPECT_TRUE(cut.pointsAlongPlane().empty());
        ASSERT_EQ(whole.TriangleCount(), 12u);
        EXPECT_EQ(whole.vertices.size(), 8u);  // whole triangles share corners of equal position
        EXPECT_NEAR(SignedVolume(whole), 1.0f, 1e-5f);
    }
}

// One triangle A(0.25,-0.5) B(0.25,0.5) C(-0.5,0.5) in the z = 0 plane, cut at y = 0.
struct SplitCase {
    const char* name;
    glm::vec3 normal;        // of the cutting plane through the origin
    int alone;               // the corner alone on its side
    // A split makes three triangles: one holding the lone corner and two filling the four-sided
    // rest.
    int loneSideTriangles;   // triangles on the lone corner's side
};

TEST(SlicesMetadataTest, SplitTrianglesKeepWindingAndCoverTheSource) {
    // The lists are vertices, triangles, normals and texture coordinates. A, B, C run
    // counter-clockwise seen from +z, so the winding normal has positive z, and the area is 0.375.
    const SliceMesh source{{{0.25f, -0.5f, 0.0f}, {0.25f, 0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}},
                           {0, 1, 2},
                           {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}},
                           {{0, 0}, {0, 1}, {1, 1}}};
    const float sourceArea = Area(source);
    const SplitCase cases[] = {
        {"A alone", {0, 1, 0}, 0, 1},
        {"B alone", {1, 0.8f, 0}, 1, 1},   // B positive; A and C negative
        {"C alone", {-1, 0.2f, 0}, 2, 1},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        SlicesMetadata cut(SlicePlane::Through({0.0f, 0.0f, 0.0f}, c.normal), source, SliceOptions{});
        // The expected side comes from the plane, not from the cut's result. For B, 0.25 + 0.8 *
        // 0.5 = 0.65 is positive; A in the first case has y = -0.5 and is negative.
        const bool lonePositive = SlicePlane::Through({}, c.normal).SignedDistance(source.vertices[c.alone]) > 0;
        const SliceMesh& lone = cut.Mesh(lonePositive ? MeshSide::Positive : MeshSide::Negative);
        const SliceMesh& other = cut.Mesh(lonePositive ? MeshSide::Negative : MeshSide::Positive);
        EXPECT_EQ(static_cast<int>(lone.TriangleCount()), c.loneSideTriangles);
        EXPECT_EQ(static_cast<int>(other.TriangleCount()), 3 - c.loneSideTriangles);
        EXPECT_NEAR(Area(lone) + Area(other), sourceArea, 1e-5f);
        for (const SliceMesh* piece : {&lone, &other}) {
            for (std::size_t t = 0; t < piece->triangles.size(); t += 3) {
                const glm::vec3 a = piece->vertices[piece->triangles[t]];
                const glm::vec3 n = glm::cross(piece->vertices[piece->triangles[t + 1]] - a,
                                               piece->vertices[piece->triangles[t + 2]] - a);
                EXPECT_GT(n.z, 0.0f);  // source winding kept
            }
        }
        // The lone corner's triangle is (lone corner, P, Q) or (P, lone, Q): it holds the corner.
        bool holdsCorner = false;
        // Exact comparison works because an uncut corner is copied, not recomputed.
        for (uint32_t i : lone.triangles) holdsCorner |= lone.vertices[i] == source.vertices[c.alone];
        EXPECT_TRUE(holdsCorner);
        ASSERT_EQ(cut.pointsAlongPlane().size(), 2u);
        for (glm::vec3 p : cut.pointsAlongPlane()) {
            EXPECT_NEAR(SlicePlane::Through({}, c.normal).SignedDistance(p), 0.0f, 1e-6f);
        }
    }
}

TEST(SlicesMetadataTest, CrossingTextureCoordinates) {
    // The normals are left empty: a source without them can still be cut.
    const SliceMesh source{{{0.25f, -0.5f, 0.0f}, {0.25f, 0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}},
                           {0, 1, 2},
                           {},
                           {{0, 0}, {0, 1}, {1, 1}}};
    const SlicePlane plane = SlicePlane::Through({}, {0, 1, 0});
    auto uvAt = [](const SliceMesh& mesh, glm::vec3 position) {
        for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
            if (glm::distance(mesh.vertices[i], position) < 1e-6f) return mesh.uv[i];
        }
        ADD_FAILURE() << "no vertex at " << position.x << "," << position.y;
        // ADD_FAILURE does not stop the test, so a value outside the expected coordinates is
        // returned to fail the caller's check too.
        return glm::vec2(-1.0f);
    };
    // A 100 x 100 pixel sprite at 100 pixels per unit, centred pivot: the rectangle is -0.5..0.5.
    SlicesMetadata sprite(plane, source, SliceOptions{.sprite = SliceSprite{}});
    const SliceMesh& top = sprite.Mesh(MeshSide::Positive);
    // The coordinate is the place in the sprite's rectangle: (0.25 + 0.5, 0 + 0.5) = (0.75, 0.5).
    // The source coordinates of the edge's ends play no part.
    EXPECT_EQ(uvAt(top, {0.25f, 0.0f, 0.0f}), glm::vec2(0.75f, 0.5f));
    EXPECT_EQ(uvAt(top, {-0.125f, 0.0f, 0.0f}), glm::vec2(0.375f, 0.5f));
    // Without a sprite: the first corner's coordinate blended towards the second's by the distance.
    SlicesMetadata blended(plane, source, SliceOptions{});
    const SliceMesh& bottom = blended.Mesh(MeshSide::Negative);
    EXPECT_EQ(uvAt(bottom, {0.25f, 0.0f, 0.0f}), glm::vec2(0.0f, 0.5f));
    const glm::vec2 q = uvAt(bottom, {-0.125f, 0.0f, 0.0f});
    const float d = glm::distance(glm::vec3(0.25f, -0.5f, 0.0f), glm::vec3(-0.125f, 0.0f, 0.0f));
    // The weight is the distance from A in units, not the share of the edge: A to the crossing is
    // sqrt(0.375^2 + 0.5^2) = 0.625, so (0, 0) to (1, 1) gives (0.625, 0.625) although the
    // crossing is halfway.
    EXPECT_NEAR(q.x, d, 1e-6f);
    EXPECT_NEAR(q.y, d, 1e-6f);
    // Unchanged corners keep the source coordinate.
    EXPECT_EQ(uvAt(top, {-0.5f, 0.5f, 0.0f}), glm::vec2(1.0f, 1.0f));
}

TEST(SlicesMetadataTest, SharingAndSmoothing) {
    SlicesMetadata plain(kMiddle, Cube(), SliceOptions{});
    SlicesMetadata shared(kMiddle, Cube(), SliceOptions{.shareVertices = true, .sprite = {}});
    SlicesMetadata smooth(kMiddle, Cube(), SliceOptions{.smoothVertices = true, .sprite = {}});
    for (MeshSide side : {MeshSide::Positive, MeshSide::Negative}) {
        // Corners of uncut triangles are shared even without the option, so the saving must come
        // from the split ones. Triangle count and area stay the same.
        EXPECT_LT(shared.Mesh(side).vertices.size(), plain.Mesh(side).vertices.size());
        EXPECT_EQ(shared.Mesh(side).TriangleCount(), plain.Mesh(side).TriangleCount());
        EXPECT_NEAR(Area(shared.Mesh(side)), Area(plain.Mesh(side)), 1e-5f);
        const SliceMesh& mesh = smooth.Mesh(side);
        for (uint32_t i : mesh.triangles) EXPECT_NEAR(glm::length(mesh.normals[i]), 1.0f, 1e-5f);
    }
    // A corner of the cube is shared by three faces: its smooth normal points along the diagonal.
    const SliceMesh& top = smooth.Mesh(MeshSide::Positive);
    // Counted so that the loop cannot pass by finding no vertex at the corner.
    int corners = 0;
    for (uint32_t i : top.triangles) {
        if (top.vertices[i] != glm::vec3(0.5f, 0.5f, 0.5f)) continue;
        ++corners;
        // A vertex still carrying one face's normal, such as (0, 1, 0), would fail on the other
        // two axes.
        EXPECT_GT(top.normals[i].x, 0.1f);
        EXPECT_GT(top.normals[i].y, 0.1f);
        EXPECT_GT(top.normals[i].z, 0.1f);
    }
    EXPECT_GT(corners, 0);
}

TEST(SlicesMetadataTest, LogsTheVertexCounts) {
    // The capture has to exist before the cut, because the constructor writes the line.
    engine::testing::LogCapture log;
    SlicesMetadata cut(SlicePlane::Through({0.0f, 2.0f, 0.0f}, {0.0f, 1.0f, 0.0f}), Cube(), SliceOptions{});
    EXPECT_TRUE(log.Contains("Original Verts Count: 24\tPositive Verts Count: 0\tNegative Verts Count: 8"));
}

TEST(SlicesMetadataTest, DegenerateInputGivesACleanResult) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        SliceMesh mesh;
        SlicePlane plane;
    };
    // The cases aim at zero-length normals, points at distance 0 from the plane, values that fail
    // comparisons, and indices beyond the vertex list.
    const Case cases[] = {
        {"no triangles", SliceMesh{{{0, 0, 0}, {1, 1, 1}}, {}, {}, {}}, kMiddle},
        {"collinear points", SliceMesh{{{0, -1, 0}, {0, 0.5f, 0}, {0, 1, 0}}, {0, 1, 2}, {}, {}}, kMiddle},
        {"plane through a vertex", SliceMesh{{{0, 0, 0}, {1, 1, 0}, {-1, 1, 0}, {0, -1, 0}}, {0, 1, 2, 0, 3, 1}, {}, {}},
         SlicePlane::Through({}, {0, 1, 0})},
        {"NaN corner", SliceMesh{{{nan, 0, 0}, {1, 1, 0}, {-1, -1, 0}}, {0, 1, 2}, {}, {}}, kMiddle},
        {"index out of range", SliceMesh{{{0, 0, 0}}, {0, 1, 2}, {}, {}}, kMiddle},
        {"zero plane normal", Cube(), SlicePlane{{0, 0, 0}, 0.0f}},
    };
    engine::testing::LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Capping and smoothing are both on because they compute new normals, where a zero length
        // could turn into NaN.
        SlicesMetadata cut(c.plane, c.mesh, SliceOptions{.isSolid = true, .smoothVertices = true, .sprite = {}});
        for (MeshSide side : {MeshSide::Positive, MeshSide::Negative}) {
            const SliceMesh& mesh = cut.Mesh(side);
            EXPECT_TRUE(mesh.IsValid());
            for (glm::vec3 n : mesh.normals) EXPECT_FALSE(std::isnan(n.x) || std::isnan(n.y) || std::isnan(n.z));
        }
    }
    // The capture spans the whole loop. The out-of-range case is the one with 1 vertex and 3
    // indices, and it must be reported once.
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "cannot cut a malformed mesh (1 vertices, 3 indices)"), 1);
}

}  // namespace
}  // namespace Fizzmoor::Slicing
