// One cut of a 2,000-triangle closed mesh (a sphere of 20 rings x 50 segments), capped.
#include "minigames/slicing/SlicesMetadata.h"

#include "engine/base/Log.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using namespace Fizzmoor::Slicing;

// Lays out a unit sphere as a grid from pole to pole, two triangles per cell: 20 x 50 gives 21 x
// 51 = 1,071 vertices and 2,000 triangles.
SliceMesh Sphere(int rings, int segments) {
    SliceMesh mesh;
    for (int r = 0; r <= rings; ++r) {
        const float theta = 3.14159265f * static_cast<float>(r) / static_cast<float>(rings);
        // The last column repeats the first column's positions so that u can reach 1, so the seam
        // is closed by position and not by shared indices.
        for (int s = 0; s <= segments; ++s) {
            const float phi = 6.2831853f * static_cast<float>(s) / static_cast<float>(segments);
            const glm::vec3 p{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
            mesh.vertices.push_back(p);
            // At radius 1 around the origin the position is also the unit normal.
            mesh.normals.push_back(p);
            mesh.uv.emplace_back(static_cast<float>(s) / segments, static_cast<float>(r) / rings);
        }
    }
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            const auto a = static_cast<uint32_t>(r * (segments + 1) + s);
            const auto b = a + static_cast<uint32_t>(segments + 1);
            // Wound so that the right-handed cross product of the edges points outward. At the
            // poles one triangle of each cell has practically no area.
            mesh.triangles.insert(mesh.triangles.end(), {a, a + 1, b, a + 1, b + 1, b});
        }
    }
    return mesh;
}

void BM_CutTwoThousandTriangles(benchmark::State& state) {
    engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
    const SliceMesh sphere = Sphere(20, 50);
    const SlicePlane plane = SlicePlane::Through({0.0f, 0.1f, 0.0f}, {0.3f, 1.0f, 0.2f});
    for (auto _ : state) {
        SlicesMetadata cut(plane, sphere, SliceOptions{.isSolid = true, .shareVertices = true, .sprite = {}});
        // Reading both halves keeps the cut from being optimised away and times work left until a
        // half is asked for.
        benchmark::DoNotOptimize(cut.Mesh(MeshSide::Positive).vertices.data());
        benchmark::DoNotOptimize(cut.Mesh(MeshSide::Negative).vertices.data());
    }
    state.counters["triangles"] = static_cast<double>(sphere.TriangleCount());
}
BENCHMARK(BM_CutTwoThousandTriangles)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
