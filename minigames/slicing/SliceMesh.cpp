/*
 * Converts between engine meshes and the slicer's own form by copying the lists, and checks a mesh
 * before it is cut. Neither conversion carries normals: FromMesh leaves them empty and ToMesh
 * drops them.
 */
#include "minigames/slicing/SliceMesh.h"

namespace Fizzmoor::Slicing {

bool SliceMesh::IsValid() const {
    if (triangles.size() % 3 != 0) return false;
    if (!normals.empty() && normals.size() != vertices.size()) return false;
    if (!uv.empty() && uv.size() != vertices.size()) return false;
    for (uint32_t index : triangles) {
        if (index >= vertices.size()) return false;
    }
    return true;
}

SliceMesh SliceMesh::FromMesh(const engine::Mesh& mesh) {
    SliceMesh out;
    out.vertices = mesh.vertices;
    out.triangles = mesh.triangles;
    out.uv = mesh.uv;
    return out;
}

engine::Mesh SliceMesh::ToMesh() const {
    engine::Mesh out;
    out.vertices = vertices;
    out.triangles = triangles;
    out.uv = uv;
    return out;
}

}  // namespace Fizzmoor::Slicing
