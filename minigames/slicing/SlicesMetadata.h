#pragma once

#include "minigames/slicing/MeshSide.h"
#include "minigames/slicing/SliceMesh.h"
#include "minigames/slicing/SliceOptions.h"
#include "minigames/slicing/SlicePlane.h"

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace Fizzmoor::Slicing {

// One cut of a mesh by a plane: builds the positive and the negative side's vertices,
// triangles, normals and texture coordinates, optionally capped or given back faces.
class SlicesMetadata {
public:
    SlicesMetadata(const SlicePlane& plane, const SliceMesh& source, const SliceOptions& options);

    const SlicePlane& plane() const { return plane_; }
    const SliceOptions& options() const { return options_; }
    // The crossing points of split triangles, two per split triangle.
    const std::vector<glm::vec3>& pointsAlongPlane() const { return pointsAlongPlane_; }
    // The side's mesh, refilled from the working lists on each call.
    const SliceMesh& Mesh(MeshSide side);

private:
    struct PositionKey {
        float x, y, z;
        bool operator==(const PositionKey&) const = default;
    };
    struct PositionHash {
        std::size_t operator()(const PositionKey& key) const;
    };
    using PositionIndex = std::unordered_map<PositionKey, uint32_t, PositionHash>;

    struct Side {
        std::vector<glm::vec3> vertices;
        std::vector<uint32_t> triangles;
        std::vector<glm::vec2> uv;
        std::vector<glm::vec3> normals;
        PositionIndex firstAt;
        std::optional<SliceMesh> mesh;
    };
    struct Corner {
        glm::vec3 position;
        glm::vec3 normal;
        glm::vec2 uv;
    };

    static std::optional<PositionKey> KeyOf(glm::vec3 position);
    Side& SideOf(MeshSide side) { return sides_[static_cast<int>(side)]; }
    void Cut(const SliceMesh& source);
    void SplitTriangle(const std::array<Corner, 3>& corners, const std::array<bool, 3>& positive);
    Corner Crossing(const Corner& from, const Corner& to) const;
    void AddTriangle(MeshSide side, const Corner& a, const Corner& b, const Corner& c, bool share);
    void AddFaceTriangle(MeshSide side, const Corner& a, const Corner& b, const Corner& c);
    uint32_t AddCorner(Side& side, const Corner& corner, bool share);
    void CloseCut();
    void AddBackFaces(Side& side);
    static void Smooth(Side& side);

    SlicePlane plane_;
    SliceOptions options_;
    std::array<Side, 2> sides_;
    std::vector<glm::vec3> pointsAlongPlane_;
};

}  // namespace Fizzmoor::Slicing
