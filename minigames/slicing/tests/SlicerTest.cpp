/*
 * Runs Slicer::Slice on objects in a test engine and checks the pieces it creates: their names,
 * copied tag, transform and colour, and their meshes, colliders and bodies. Each test gets its
 * object from the Crate helper, cuts it with a plane given in the object's local space and reads
 * the returned list, where a positive piece comes before a negative one. A refused cut returns an
 * empty list.
 */
#include "minigames/slicing/Slicer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/physics3d/MeshCollider.h"
#include "engine/physics3d/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/testing/TestEngine.h"
#include "minigames/slicing/Sliceable.h"

#include <gtest/gtest.h>

namespace Fizzmoor::Slicing {
namespace {

class SlicerTest : public ::testing::Test {
protected:
    // A red unit cube "Crate" at (1, 2, 0), scaled 2, tagged "Fruit", optionally sliceable.
    engine::GameObject& Crate(bool sliceable, bool solid = true, std::shared_ptr<engine::Sprite> sprite = nullptr) {
        engine::GameObject* made = nullptr;
        engine.LoadScene([&](engine::Scene& scene) {
            made = &scene.CreateGameObject("Crate");
            made->transform().SetLocalPosition({1.0f, 2.0f, 0.0f});
            made->transform().SetLocalScale({2.0f, 2.0f, 2.0f});
            made->SetTag("Fruit");
            auto& renderer = made->AddComponent<engine::MeshRenderer>();
            // A sprite swaps the cube for a flat quad. Each call makes its own mesh, so a test can
            // edit one crate's triangles without touching another's.
            renderer.mesh = std::make_shared<engine::Mesh>(sprite ? engine::Mesh::Quad() : engine::Mesh::Cube());
            renderer.color = engine::Color::Red();
            if (sliceable) {
                auto& options = made->AddComponent<Sliceable>();
                options.SetIsSolid(solid);
                options.SetUseGravity(true);
                options.SetShareVertices(true);
                options.SetSprite(sprite);
            }
        });
        engine.RunFrames(1);
        return *made;
    }

    engine::testing::TestEngine engine;
};

TEST_F(SlicerTest, CutsASliceableCubeIntoTwoPiecesWithBodies) {
    engine::GameObject& crate = Crate(true);
    // The crate stands at x = 1 in the scene, yet the plane through local 0 halves it.
    const auto pieces = Slicer::Slice(SlicePlane::Through({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}), crate);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0]->name(), "Crate_positive");
    EXPECT_EQ(pieces[1]->name(), "Crate_negative");
    for (engine::GameObject* piece : pieces) {
        SCOPED_TRACE(piece->name());
        EXPECT_EQ(piece->tag(), "Fruit");
        EXPECT_EQ(piece->transform().localPosition(), glm::vec3(1.0f, 2.0f, 0.0f));
        EXPECT_EQ(piece->transform().localScale(), glm::vec3(2.0f));
        auto* renderer = piece->GetComponent<engine::MeshRenderer>();
        ASSERT_NE(renderer, nullptr);
        ASSERT_TRUE(renderer->mesh && renderer->mesh->IsValid());
        EXPECT_EQ(renderer->color, engine::Color::Red());
        const float sign = piece == pieces[0] ? 1.0f : -1.0f;
        // The sign folds both sides into one check: x >= 0 for the first piece and x <= 0 for the
        // second, within 1e-6.
        for (glm::vec3 v : renderer->mesh->vertices) EXPECT_GE(sign * v.x, -1e-6f);
        auto* options = piece->GetComponent<Sliceable>();
        ASSERT_NE(options, nullptr);
        EXPECT_TRUE(options->IsSolid());
        EXPECT_TRUE(options->UseGravity());
        EXPECT_FALSE(options->ShareVertices()) << "sharing and smoothing stay off on pieces";
        auto* collider = piece->GetComponent<engine::MeshCollider>();
        ASSERT_NE(collider, nullptr);
        // The collider must follow the cut shape, not the whole cube.
        EXPECT_EQ(collider->vertices(), renderer->mesh->vertices);
        auto* body = piece->GetComponent<engine::Rigidbody>();
        ASSERT_NE(body, nullptr);
        EXPECT_TRUE(body->useGravity());
    }
    EXPECT_NE(crate.GetComponent<engine::MeshRenderer>(), nullptr) << "the source is left to the caller";
}

TEST_F(SlicerTest, PlaneThatMissesGivesOnePiece) {
    engine::GameObject& crate = Crate(true);
    // The cube ends at x = 0.5 in its own space, so a plane at x = 3 leaves it wholly on the
    // negative side.
    const auto pieces = Slicer::Slice(SlicePlane::Through({3.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}), crate);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0]->name(), "Crate_negative");
    // 12 uncut triangles of 3 indices: a solid object gets no cap when the plane crosses nothing.
    EXPECT_EQ(pieces[0]->GetComponent<engine::MeshRenderer>()->mesh->triangles.size(), 36u);
}

TEST_F(SlicerTest, RefusesWhatCannotBeCut) {
    engine::GameObject& plain = Crate(false);
    EXPECT_TRUE(Slicer::Slice(SlicePlane::Through({}, {1, 0, 0}), plain).empty());
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, Slicer::kNotSliceable), 1);

    engine::GameObject& empty = Crate(true);
    // Still marked sliceable, but with no triangles left to cut.
    empty.GetComponent<engine::MeshRenderer>()->mesh->triangles.clear();
    EXPECT_TRUE(Slicer::Slice(SlicePlane::Through({}, {1, 0, 0}), empty).empty());

    engine::GameObject& crate = Crate(true);
    // Built directly rather than by Through, so that the zero normal reaches Slice as it is.
    EXPECT_TRUE(Slicer::Slice(SlicePlane{{0, 0, 0}, 0.0f}, crate).empty());
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Error, "no usable cutting plane for Crate"), 1);
}

TEST_F(SlicerTest, SpritePiecesGetTwoDimensionalBodies) {
    for (bool gravity : {true, false}) {
        engine::GameObject& quad = Crate(true, false, engine::Sprite::Create(nullptr));
        // Crate switched gravity on; the second pass turns it off and still expects a body, with
        // gravity scale 0.
        quad.GetComponent<Sliceable>()->SetUseGravity(gravity);
        const auto pieces = Slicer::Slice(SlicePlane::Through({}, {0, 1, 0}), quad);
        ASSERT_EQ(pieces.size(), 2u);
        for (engine::GameObject* piece : pieces) {
            EXPECT_EQ(piece->GetComponent<engine::MeshCollider>(), nullptr);
            auto* box = piece->GetComponent<engine::BoxCollider2D>();
            ASSERT_NE(box, nullptr);
            // Sizes are in local units: the 1 x 1 quad is halved to 1 x 0.5, and the crate's scale
            // of 2 does not show.
            EXPECT_NEAR(box->size().x, 1.0f, 1e-5f);
            EXPECT_NEAR(box->size().y, 0.5f, 1e-5f);
            ASSERT_NE(piece->GetComponent<engine::Rigidbody2D>(), nullptr);
            EXPECT_EQ(piece->GetComponent<engine::Rigidbody2D>()->gravityScale(), gravity ? 1.0f : 0.0f);
        }
    }
}

}  // namespace
}  // namespace Fizzmoor::Slicing
