// One 2D physics step of a mini-game arena: 300 dynamic bodies (boxes and balls) piled in a walled
// pit and 2 players' 36 body-following node colliders (kinematic circles, 18 per player) moved
// every step, sweeping through the pile. Reported in microseconds per step.

#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/PhysicsWorld2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/testing/TestEngine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kBodies = 300;
// NodeAt knows two places, left for player 0 and right for any other, so a third player would land
// on top of the second.
constexpr int kPlayers = 2;
constexpr int kNodesPerPlayer = 18;
constexpr float kStep = 0.02f;

// A collider without a Rigidbody2D; `at` is the centre, so the floor at y -0.5 with height 1 has
// its top at y 0.
engine::GameObject& Wall(engine::Scene& scene, glm::vec2 at, glm::vec2 size) {
    engine::GameObject& wall = scene.CreateGameObject("Wall");
    wall.transform().SetPosition({at, 0});
    wall.AddComponent<engine::BoxCollider2D>().SetSize(size);
    return wall;
}

// Where node `node` of `player` is at time `t`: a figure waving its limbs.
glm::vec2 NodeAt(int player, int node, float t) {
    const float centre = player == 0 ? -4.0f : 4.0f;
    // Nodes start 20 degrees apart and turn at 1.5 to 3.2 radians a second, so the figure keeps
    // changing shape.
    const float angle = static_cast<float>(node) / kNodesPerPlayer * 6.2831853f + t * (1.5f + 0.1f * node);
    const float reach = 0.5f + 0.15f * static_cast<float>(node % 6);
    // Reach is at most 1.25 and the sway 2, so player 0 stays within x -7.25 to -0.75, clear of
    // the walls and of player 1.
    return {centre + reach * std::cos(angle) + std::sin(t * 0.7f) * 2.0f, 3.0f + reach * std::sin(angle)};
}

void BM_PhysicsStep(benchmark::State& state) {
    engine::testing::TestEngine test;
    std::vector<engine::Rigidbody2D*> nodes;
    test.LoadScene([&](engine::Scene& scene) {
        Wall(scene, {0, -0.5f}, {24, 1});
        Wall(scene, {-12, 6}, {1, 14});
        Wall(scene, {12, 6}, {1, 14});
        for (int i = 0; i < kBodies; ++i) {
            engine::GameObject& body = scene.CreateGameObject("Body");
            // Rows of 25, 0.8 apart: body 26 starts at (-9.2, 1.8). No shape is wider than 0.6
            // along an axis, so neighbours start without touching.
            body.transform().SetPosition({-10.0f + static_cast<float>(i % 25) * 0.8f, 1.0f + static_cast<float>(i / 25) * 0.8f, 0});
            body.AddComponent<engine::Rigidbody2D>();
            // With an odd row length, boxes and balls alternate like a chessboard.
            if (i % 2 == 0) body.AddComponent<engine::BoxCollider2D>().SetSize({0.5f, 0.5f});
            else body.AddComponent<engine::CircleCollider2D>().SetRadius(0.3f);
        }
        for (int player = 0; player < kPlayers; ++player) {
            for (int node = 0; node < kNodesPerPlayer; ++node) {
                engine::GameObject& object = scene.CreateGameObject("Node");
                object.transform().SetPosition({NodeAt(player, node, 0.0f), 0});
                auto& body = object.AddComponent<engine::Rigidbody2D>();
                body.SetBodyType(engine::RigidbodyType2D::Kinematic);
                object.AddComponent<engine::CircleCollider2D>().SetRadius(0.25f);
                // Stored player by player, the order the index in `step` relies on: node 3 of
                // player 1 is at 21.
                nodes.push_back(&body);
            }
        }
    });
    engine::PhysicsWorld2D* world = engine::PhysicsWorld2D::Current();
    float t = 0.0f;
    auto step = [&] {
        // Time runs on from the settling steps into the timed ones, so the nodes never jump back.
        t += kStep;
        for (int player = 0; player < kPlayers; ++player) {
            for (int node = 0; node < kNodesPerPlayer; ++node) {
                nodes[static_cast<size_t>(player * kNodesPerPlayer + node)]->MovePosition(NodeAt(player, node, t));
            }
        }
        world->Step(kStep);
    };
    // 150 steps are 3 simulated seconds, run untimed with the nodes already moving.
    for (int i = 0; i < 150; ++i) step();  // let the pile settle
    for (auto _ : state) step();
    state.counters["bodies"] = kBodies;
    state.counters["nodes"] = kPlayers * kNodesPerPlayer;
}

BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
