/*
 * Turns one scene object into up to two new ones along a plane. Slice checks the object, its mesh
 * and the plane, gathers settings into SliceOptions and hands a copy of the mesh to
 * SlicesMetadata, which does the cutting as it is constructed. Each side that has vertices then
 * goes to MakePiece, which builds a new object beside the source. The plane must already be in the
 * mesh's own space, since nothing here applies the object's transform to it.
 */
#include "minigames/slicing/Slicer.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/physics3d/MeshCollider.h"
#include "engine/physics3d/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "minigames/slicing/Sliceable.h"
#include "minigames/slicing/SlicesMetadata.h"

#include <fmt/format.h>

#include <algorithm>

namespace Fizzmoor::Slicing {
namespace {

SliceSprite FromSprite(const engine::Sprite& sprite) {
    // The rectangle's z and w serve as its size. The pivot is a fraction of that size, so 0.5 of
    // 200 pixels gives 100.
    const glm::vec2 size{sprite.rect().z, sprite.rect().w};
    return SliceSprite{size, sprite.pivot() * size, sprite.pixelsPerUnit()};
}

engine::GameObject& MakePiece(const std::string& name, const SliceMesh& mesh, engine::GameObject& source,
                              const engine::MeshRenderer& look, const Sliceable& options) {
    // Under the same parent, the source's local transform puts the piece in the same place, so the
    // two halves meet at the cut.
    engine::GameObject& piece = source.scene()->CreateGameObject(name, source.transform().parent()
                                                                           ? &source.transform().parent()->gameObject()
                                                                           : nullptr);
    piece.transform().SetLocalScale(source.transform().localScale());
    piece.transform().SetLocalRotation(source.transform().localRotation());
    piece.transform().SetLocalPosition(source.transform().localPosition());
    piece.SetTag(source.tag());
    auto& renderer = piece.AddComponent<engine::MeshRenderer>();
    renderer.mesh = std::make_shared<engine::Mesh>(mesh.ToMesh());
    renderer.texture = look.texture;
    renderer.color = look.color;
    renderer.depthTest = look.depthTest;
    auto& copy = piece.AddComponent<Sliceable>();
    copy.SetIsSolid(options.IsSolid());
    copy.SetReverseWireTriangles(options.ReverseWireTriangles());
    copy.SetUseGravity(options.UseGravity());
    copy.SetSprite(options.Sprite());
    // Having a sprite is what makes an object 2D and selects its physics parts.
    if (!options.Sprite()) {
        piece.AddComponent<engine::MeshCollider>().SetVertices(mesh.vertices);
        piece.AddComponent<engine::Rigidbody>().SetUseGravity(options.UseGravity());
    } else {
        // front() needs at least one vertex; Slice skips empty sides before calling this.
        glm::vec2 low(mesh.vertices.front()), high(mesh.vertices.front());
        for (const glm::vec3& v : mesh.vertices) {
            low = glm::min(low, glm::vec2(v));
            high = glm::max(high, glm::vec2(v));
        }
        auto& box = piece.AddComponent<engine::BoxCollider2D>();
        // Vertices spanning (0, -0.5) to (0.5, 0.5) give size (0.5, 1) and offset (0.25, 0). The
        // minimum of 0.01 keeps a very thin piece from getting a box with no width.
        box.SetSize(glm::max(high - low, glm::vec2(0.01f)));
        box.SetOffset((low + high) * 0.5f);
        piece.AddComponent<engine::Rigidbody2D>().SetGravityScale(options.UseGravity() ? 1.0f : 0.0f);
    }
    return piece;
}

}  // namespace

std::vector<engine::GameObject*> Slicer::Slice(const SlicePlane& plane, engine::GameObject& object) {
    const auto* sliceable = object.GetComponent<Sliceable>();
    if (!sliceable) {
        engine::LogError(kNotSliceable);
        return {};
    }
    const auto* renderer = object.GetComponent<engine::MeshRenderer>();
    if (!renderer || !renderer->mesh) {
        engine::LogError(fmt::format("Slicer: {} has no mesh to cut", object.GetSceneObjectPath()));
        return {};
    }
    if (!plane.IsUsable()) {
        engine::LogError(fmt::format("Slicer: no usable cutting plane for {}", object.GetSceneObjectPath()));
        return {};
    }
    // Unlike the checks above, this is not treated as an error, so nothing is logged.
    if (renderer->mesh->triangles.empty()) return {};
    SliceOptions options;
    options.isSolid = sliceable->IsSolid();
    options.createReverseWindings = sliceable->ReverseWireTriangles();
    options.shareVertices = sliceable->ShareVertices();
    options.smoothVertices = sliceable->SmoothVertices();
    if (sliceable->Sprite()) options.sprite = FromSprite(*sliceable->Sprite());
    SlicesMetadata cut(plane, SliceMesh::FromMesh(*renderer->mesh), options);

    std::vector<engine::GameObject*> pieces;
    const std::pair<MeshSide, const char*> sides[] = {{MeshSide::Positive, "{0}_positive"},
                                                      {MeshSide::Negative, "{0}_negative"}};
    for (const auto& [side, pattern] : sides) {
        const SliceMesh& mesh = cut.Mesh(side);
        // A plane that misses the mesh leaves one side empty; a mesh that SlicesMetadata refuses
        // as malformed leaves both empty.
        if (mesh.vertices.empty()) continue;
        pieces.push_back(&MakePiece(fmt::format(fmt::runtime(pattern), object.name()), mesh, object, *renderer, *sliceable));
    }
    return pieces;
}

}  // namespace Fizzmoor::Slicing
