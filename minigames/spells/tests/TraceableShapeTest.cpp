/*
 * Checks how a TraceableShape lays its nodes, follows one tracer, scores the trail and comes to
 * its end. Most tests skip physics: the fixture builds a shape and a tracer, Touch reports a first
 * contact, and trail points are then handed straight to OnTrailPointEmitted, so the covered nodes
 * and counted points are known exactly. SetCompleted, coverage, a return to the first node or the
 * lifetime then ends the shape, and EventLog shows which events came and in what order. The last
 * test sends a moving hand through the physics world instead.
 */
#include "minigames/spells/TraceableShape.h"

#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Scene.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/testing/TestEngine.h"
#include "engine/time/Time.h"
#include "gameruntime/ui/PopScore.h"
#include "minigames/spells/TraceableNode.h"
#include "minigames/spells/Tracer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Fizzmoor::Spells {
namespace {

constexpr int kNodeLayer = 20;
constexpr double kTraceableShapeStep = 0.02;

// Four vertices are enough for a closed square, since the shape joins the last vertex to the
// first. With side 1 and spacing 0.4 it gives the 13 nodes that many tests count on.
ShapePathConfig Square(float side) { return ShapePathConfig{{{0.0f, 0.0f}, {side, 0.0f}, {side, side}, {0.0f, side}}}; }

// The collider is a trigger, so a hand passes through a node instead of being stopped by it. The
// sprite sits on a child with sorting order 10, the base from which the drawing order test
// measures how far a coloured node has risen.
engine::Prefab NodeTemplate(float radius) {
    return engine::Prefab{"Node", [radius](engine::GameObject& root) {
        root.SetLayer(kNodeLayer);
        auto& collider = root.AddComponent<engine::CircleCollider2D>();
        collider.SetRadius(radius);
        collider.SetIsTrigger(true);
        root.AddComponent<TraceableNode>();
        engine::GameObject& look = root.scene()->CreateGameObject("Look", &root);
        look.AddComponent<engine::SpriteRenderer>().sortingOrder = 10;
    }};
}

// Start and end width are equal, so the trail is equally thick along its length and the reach of a
// trail point does not depend on which end is read.
engine::Prefab TrailTemplate(float width) {
    return engine::Prefab{"Trail", [width](engine::GameObject& root) {
        auto& trail = root.AddComponent<engine::TrailRenderer>();
        trail.startWidth = width;
        trail.endWidth = width;
    }};
}

// Records the order of a shape's events.
struct EventLog {
    std::vector<std::string> events;
    // The listeners hold this log's address, so the log must stay where it is for as long as the
    // watched shape can raise events. Call it before the first touch, or the start event is
    // missed.
    void Watch(TraceableShape& shape) {
        shape.onPlayerStart.Add([this] { events.push_back("start"); });
        shape.onSuccess.Add([this] { events.push_back("success"); });
        shape.onFailure.Add([this] { events.push_back("failure"); });
        shape.onComplete.Add([this] { events.push_back("complete"); });
        shape.onExpiry.Add([this] { events.push_back("expiry"); });
    }
    int Count(const std::string& name) const { return static_cast<int>(std::count(events.begin(), events.end(), name)); }
};

class TraceableShapeTest : public ::testing::Test {
protected:
    // Gravity is off so that bodies move only where a test puts them. The layer name must be set
    // before a shape is made, because the nodes are put on that layer by number while the shape
    // knows it by name.
    TraceableShapeTest() {
        engine::Physics2D::ResetSettings();
        engine::Physics2D::SetGravity({0.0f, 0.0f});
        engine::LayerMask::SetLayerName(kNodeLayer, TraceableShape::kNodeLayer);
        engine.LoadScene([this](engine::Scene& loaded) { scene = &loaded; });
    }
    // Physics settings and layer names are static and outlive the fixture, so they are put back
    // here; otherwise the next test in the same process would start with this one's values.
    ~TraceableShapeTest() override {
        engine::LayerMask::SetLayerName(kNodeLayer, "");
        engine::Physics2D::ResetSettings();
    }

    // A shape at `at`, started (nodes built) and stepped once so its nodes are in the physics world.
    TraceableShape& MakeShape(const ShapePathConfig& path, glm::vec2 at = {0.0f, 0.0f}, float nodeRadius = 0.05f,
                              float maxLifetime = 0.0f, float spacing = 0.4f) {
        engine::GameObject& object = scene->CreateGameObject("Shape");
        object.transform().SetPosition({at, 0.0f});
        auto& shape = object.AddComponent<TraceableShape>();
        shape.pathConfig = path;
        shape.spaceBetweenPoints = spacing;
        shape.traceableNodeTemplate = NodeTemplate(nodeRadius);
        shape.maxLifetime = maxLifetime;
        // The shape lays its nodes when this frame runs, so path, spacing, template and lifetime
        // must be set above it. The frame also uses up 0.02 s of the lifetime, which tests with a
        // time limit have to count.
        engine.RunFrames(1, kTraceableShapeStep);
        return shape;
    }

    // A hand with a tracer and an active trail of `width`; no collider unless asked.
    Tracer& MakeTracer(float width = 0.1f, bool withCollider = false) {
        engine::GameObject& hand = scene->CreateGameObject("Hand");
        // Far from every shape in these tests, so the points the tracer emits by itself while
        // frames run cover no node.
        hand.transform().SetPosition({-50.0f, -50.0f, 0.0f});
        if (withCollider) {
            auto& body = hand.AddComponent<engine::Rigidbody2D>();
            body.SetGravityScale(0.0f);
            hand.AddComponent<engine::CircleCollider2D>().SetRadius(0.1f);
        }
        auto& tracer = hand.AddComponent<Tracer>();
        // The template must be in place before the trail is activated, as the trail is made from
        // it. Activation also emits a point at once, but no shape follows the tracer yet, so a
        // shape's count still begins at 0.
        tracer.trailTemplate = TrailTemplate(width);
        tracer.ActivateTrail();
        return tracer;
    }

    // Touches `node` with the tracer's own collider (given one) or a bare collider on it.
    void Touch(TraceableShape& shape, int index, Tracer& tracer) {
        // The finger is a child of the tracer's object because the shape looks for the Tracer
        // upwards from the collider that touched it. Calling the handler directly leaves the
        // node's place out of it: the finger need not be near the node.
        engine::GameObject& finger = scene->CreateGameObject("Finger", &tracer.gameObject());
        auto& collider = finger.AddComponent<engine::CircleCollider2D>();
        shape.HandleVertexTouched(*shape.visitedAndTouchedDict.at(index).node, collider);
    }

    // The world position, as trail points are in world space too; a local position would be wrong
    // for a shape that is not at the origin.
    glm::vec2 NodeAt(TraceableShape& shape, int index) {
        const glm::vec3 at = shape.visitedAndTouchedDict.at(index).node->transform().position();
        return {at.x, at.y};
    }

    engine::testing::TestEngine engine;
    engine::Scene* scene = nullptr;
};

// The point at the given distance from one vertex towards another. The two must differ, since a
// zero vector cannot be normalised.
glm::vec2 Along(glm::vec2 from, glm::vec2 to, float distance) { return from + glm::normalize(to - from) * distance; }

struct LayoutCase {
    const char* name;
    ShapePathConfig path;
    float spacing;
    std::vector<glm::vec2> expected;
};

TEST_F(TraceableShapeTest, LaysNodesAlongEveryEdgeAndTwiceOnTheFirstVertex) {
    // The expected count is one extra node on the first vertex plus, for each edge, its start and
    // every full step that fits. In the second case the edges are 0.3, 0.8 and about 0.854 long
    // and give 1, 3 and 3 nodes, so 8 with the extra one. The 0.8 edge ends exactly on a step,
    // which is why (0.3, 0.8) appears twice: once as that edge's end and once as the next one's
    // start.
    const std::vector<LayoutCase> cases = {
        {"square of side 1 at spacing 0.4: 1 + 4 x 3",
         Square(1.0f),
         0.4f,
         {{0, 0}, {0, 0}, {0.4f, 0}, {0.8f, 0}, {1, 0}, {1, 0.4f}, {1, 0.8f}, {1, 1}, {0.6f, 1}, {0.2f, 1}, {0, 1}, {0, 0.6f}, {0, 0.2f}}},
        {"an edge shorter than the spacing gives only its start",
         ShapePathConfig{{{0, 0}, {0.3f, 0}, {0.3f, 0.8f}}},
         0.4f,
         {{0, 0}, {0, 0}, {0.3f, 0}, {0.3f, 0.4f}, {0.3f, 0.8f}, {0.3f, 0.8f}, Along({0.3f, 0.8f}, {0, 0}, 0.4f),
          Along({0.3f, 0.8f}, {0, 0}, 0.8f)}},
        {"an edge of a whole number of steps gets its end vertex as well",
         ShapePathConfig{{{0, 0}, {0.8f, 0}}},
         0.4f,
         {{0, 0}, {0, 0}, {0.4f, 0}, {0.8f, 0}, {0.8f, 0}, {0.4f, 0}, {0, 0}}},
        {"no vertices, no nodes", ShapePathConfig{}, 0.4f, {}},
        {"a spacing of 0 puts nodes on the vertices only", ShapePathConfig{{{0, 0}, {1, 0}, {1, 1}}}, 0.0f,
         {{0, 0}, {0, 0}, {1, 0}, {1, 1}}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        TraceableShape& shape = MakeShape(c.path, {2.0f, 3.0f}, 0.05f, 0.0f, c.spacing);
        ASSERT_EQ(shape.totalNodes, static_cast<int>(c.expected.size()));
        ASSERT_EQ(shape.visitedAndTouchedDict.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            const TraceableShape::NodeState& state = shape.visitedAndTouchedDict.at(static_cast<int>(i));
            ASSERT_TRUE(state.node);
            EXPECT_EQ(state.node->index, static_cast<int>(i));
            EXPECT_FALSE(state.covered);
            EXPECT_EQ(state.node->gameObject().name(), "Vertex " + std::to_string(i));
            EXPECT_EQ(state.node->gameObject().parent(), &shape.gameObject());
            // Local positions are compared while the shape stands at (2, 3), so this also shows
            // that the nodes are laid relative to the shape and not to the world.
            const glm::vec3 local = state.node->transform().localPosition();
            EXPECT_NEAR(local.x, c.expected[i].x, 1e-5f) << "node " << i;
            EXPECT_NEAR(local.y, c.expected[i].y, 1e-5f) << "node " << i;
        }
        // Removed at once so that the next case does not share the scene with this case's nodes.
        engine::DestroyImmediate(&shape.gameObject());
    }
    EXPECT_TRUE(engine.log().Contains("node spacing 0 is not positive"));
}

TEST_F(TraceableShapeTest, AnUntouchedShapeExpiresWithNoScoreAndEveryNodeMissed) {
    TraceableShape& shape = MakeShape(Square(1.0f), {0, 0}, 0.05f, 3.0f);
    EventLog log;
    log.Watch(shape);
    int missed = 0;
    int colored = 0;
    for (auto& [index, state] : shape.visitedAndTouchedDict) {
        state.node->onSetMissed.Add([&] { ++missed; });
        state.node->onSetColored.Add([&] { ++colored; });
    }
    // MakeShape has already run one frame, so 145 frames of 0.02 s make 2.9 s, just under the
    // lifetime of 3. The ten frames further down bring it to 3.1 s.
    engine.RunFrames(144, kTraceableShapeStep);  // 2.9 s since the start
    EXPECT_TRUE(log.events.empty());
    engine.RunFrames(10, kTraceableShapeStep);
    EXPECT_TRUE(shape.completed);
    // Expiry goes through the ordinary completion first, so a listener to expiry finds the shape
    // already completed and its result already announced.
    EXPECT_EQ(log.events, (std::vector<std::string>{"failure", "complete", "expiry"}));
    EXPECT_EQ(missed, 13);
    EXPECT_EQ(colored, 0);
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Warning, TraceableShape::kNoTracerWarning), 1);
    EXPECT_EQ(shape.CalculateTrailScore(), 0.0f);
}

TEST_F(TraceableShapeTest, ScoreIsCoveredShareTimesTheShareOfTrailPointsOnTheShape) {
    TraceableShape& shape = MakeShape(Square(1.0f));
    Tracer& tracer = MakeTracer();
    EventLog log;
    log.Watch(shape);
    Touch(shape, 0, tracer);
    EXPECT_TRUE(shape.touched);
    EXPECT_EQ(log.events, std::vector<std::string>{"start"});
    // A touch alone covers a node but adds no trail point, so the share of points on the shape has
    // nothing to divide by.
    EXPECT_EQ(shape.CalculateTrailScore(), 0.0f) << "no trail point yet: no score rather than 0/0";
    // Points on nodes 2..7 and three points far from the shape.
    for (int index = 2; index <= 7; ++index) shape.OnTrailPointEmitted(NodeAt(shape, index));
    // These count in pathPoints but not in pathPointsSuccess, and so pull the score down without
    // changing the covered nodes.
    for (int k = 0; k < 3; ++k) shape.OnTrailPointEmitted({5.0f, 5.0f + static_cast<float>(k)});
    EXPECT_EQ(shape.pathPoints, 9);
    EXPECT_EQ(shape.pathPointsSuccess, 6);
    // Covered: node 0 (touched) and 2..7, and node 1 sits on node 0's spot but was not overlapped.
    EXPECT_EQ(shape.visited.size(), 7u);
    // 7 of 13 nodes times 6 of 9 points gives about 35.9, which is too low for success; hence the
    // failure event after completion.
    EXPECT_NEAR(shape.CalculateTrailScore(), 7.0f / 13.0f * 6.0f / 9.0f * 100.0f, 1e-4f);
    shape.SetCompleted();
    EXPECT_EQ(log.Count("failure"), 1);
    EXPECT_EQ(log.Count("complete"), 1);
    shape.SetCompleted();
    shape.SetExpired();
    EXPECT_EQ(log.Count("complete"), 1) << "completion happens once, and expiry does nothing after it";
    EXPECT_EQ(log.Count("expiry"), 0);
}

TEST_F(TraceableShapeTest, CoveringNinetyFivePercentOfTheNodesCompletesAtOnce) {
    // A right triangle of legs 2.2 at spacing 0.4 has 1 + 6 + 8 + 6 nodes; 95 % of 21 needs 20.
    TraceableShape& shape = MakeShape(ShapePathConfig{{{0.0f, 0.0f}, {2.2f, 0.0f}, {0.0f, 2.2f}}});
    ASSERT_EQ(shape.totalNodes, 21);
    Tracer& tracer = MakeTracer();
    EventLog log;
    log.Watch(shape);
    Touch(shape, 0, tracer);
    // Starts at 2 because node 1 lies on the same spot as node 0. Leaving it out lets the test
    // stop exactly one node short of the limit: node 0 and nodes 2 to 19 make 19.
    for (int index = 2; index <= 19; ++index) shape.OnTrailPointEmitted(NodeAt(shape, index));
    ASSERT_EQ(shape.visited.size(), 19u);
    EXPECT_FALSE(shape.completed) << "19 of 21";
    shape.OnTrailPointEmitted(NodeAt(shape, 20));
    EXPECT_TRUE(shape.completed) << "20 of 21 nodes, before the trail came back to its start";
    EXPECT_EQ(log.Count("success"), 1);
    EXPECT_NEAR(shape.CalculateTrailScore(), 20.0f / 21.0f * 100.0f, 1e-3f) << "every point on the shape";
    // Node 1 is still open, so completion did not wait for every node.
    EXPECT_FALSE(shape.visitedAndTouchedDict.at(1).covered);
}

TEST_F(TraceableShapeTest, ComingBackToTheFirstNodeClosesTheShapeOnlyAfterTwoSeconds) {
    TraceableShape& shape = MakeShape(Square(1.0f));
    Tracer& tracer = MakeTracer();
    // Begins in the middle of the path to show that the closing node is the one touched first, not
    // node 0.
    Touch(shape, 4, tracer);
    const double touchedAt = engine::Time::time();
    shape.OnTrailPointEmitted(NodeAt(shape, 5));
    shape.OnTrailPointEmitted(NodeAt(shape, 4));
    // Without the waiting time a shape would close as soon as it was touched, since the trail is
    // still on its first node then.
    EXPECT_FALSE(shape.completed) << "back at the start at once";
    while (engine::Time::time() - touchedAt < 1.9) engine.RunFrames(1, kTraceableShapeStep);
    shape.OnTrailPointEmitted(NodeAt(shape, 4));
    EXPECT_FALSE(shape.completed) << "back at the start within 2 s";
    while (engine::Time::time() - touchedAt < 2.0) engine.RunFrames(1, kTraceableShapeStep);
    // Two conditions must hold together: enough time since the touch, and a point on the first
    // touched node. This point meets only the first of them.
    shape.OnTrailPointEmitted(NodeAt(shape, 6));
    EXPECT_FALSE(shape.completed) << "after 2 s, but elsewhere";
    shape.OnTrailPointEmitted(NodeAt(shape, 4));
    EXPECT_TRUE(shape.completed);
}

TEST_F(TraceableShapeTest, SuccessFromTheThresholdUpAndThePopShowsTheRoundedScore) {
    // 12 of the 13 nodes covered by 11 points on the shape, then `offShape` points elsewhere.
    struct Case {
        int offShape;
        bool success;
    };
    // The scores are 12/13 x 11/11 = 92.3, 12/13 x 11/13 = 78.1 and 12/13 x 11/14 = 72.5, so the
    // second and third cases close in on the threshold from both sides.
    for (const Case& c : {Case{0, true}, Case{2, true}, Case{3, false}}) {
        SCOPED_TRACE(c.offShape);
        TraceableShape& shape = MakeShape(Square(1.0f), {1.0f, 2.0f});
        shape.popScoreTemplate = engine::Prefab{"Pop", [](engine::GameObject& root) { root.AddComponent<Fizzmoor::Common::PopScore>(); }};
        Tracer& tracer = MakeTracer();
        EventLog log;
        log.Watch(shape);
        Touch(shape, 0, tracer);
        // Together with the touched node this covers 12 of 13, about 92.3 %, which stays under the
        // 95 % that would complete the shape before the stray points are added.
        for (int index = 2; index <= 12; ++index) shape.OnTrailPointEmitted(NodeAt(shape, index));
        for (int k = 0; k < c.offShape; ++k) shape.OnTrailPointEmitted({9.0f, 9.0f});
        ASSERT_FALSE(shape.completed);
        const float score = 12.0f / 13.0f * 11.0f / static_cast<float>(11 + c.offShape) * 100.0f;
        EXPECT_NEAR(shape.CalculateTrailScore(), score, 1e-3f);
        shape.SetCompleted();
        EXPECT_EQ(log.Count("success"), c.success ? 1 : 0) << score;
        EXPECT_EQ(log.Count("failure"), c.success ? 0 : 1) << score;
        // The search covers the whole scene, so the pop of each round has to be destroyed below; a
        // leftover would make the next round find two.
        std::vector<Fizzmoor::Common::PopScore*> pops = engine.scenes().FindAll<Fizzmoor::Common::PopScore>(true);
        ASSERT_EQ(pops.size(), 1u);
        EXPECT_EQ(pops[0]->score, TraceableShape::RoundedScore(score));
        EXPECT_EQ(pops[0]->transform().position(), glm::vec3(1.0f, 2.0f, 0.0f));
        engine::DestroyImmediate(&pops[0]->gameObject());
        engine::DestroyImmediate(&shape.gameObject());
        engine::DestroyImmediate(&tracer.gameObject());
    }
}

TEST_F(TraceableShapeTest, RoundsHalvesToTheEvenNeighbour) {
    EXPECT_EQ(TraceableShape::RoundedScore(66.67f), 67);
    // The two halves go in different directions: 72.5 down to 72 and 73.5 up to 74. Plain rounding
    // away from zero would give 73 for the first.
    EXPECT_EQ(TraceableShape::RoundedScore(72.5f), 72);
    EXPECT_EQ(TraceableShape::RoundedScore(73.5f), 74);
    EXPECT_EQ(TraceableShape::RoundedScore(0.0f), 0);
    // A score that is not a number gives 0, so no meaningless integer can reach the pop.
    EXPECT_EQ(TraceableShape::RoundedScore(NAN), 0);
}

TEST_F(TraceableShapeTest, OnlyTheFirstTracerIsFollowed) {
    TraceableShape& shape = MakeShape(Square(1.0f));
    Tracer& first = MakeTracer();
    Tracer& second = MakeTracer();
    Touch(shape, 0, first);
    // The second touch comes from another tracer on another node, so a shape that took it would
    // show a new tracer, a new end node and a covered node 6.
    Touch(shape, 6, second);
    EXPECT_EQ(shape.collidedTracer.get(), &first);
    EXPECT_EQ(shape.endNode->index, 0);
    EXPECT_FALSE(shape.visitedAndTouchedDict.at(6).covered) << "a later touch is ignored";
    second.EmitWithoutValidation();
    EXPECT_EQ(shape.pathPoints, 0) << "the second tracer's points do not reach the shape";
    // This is the place of node 2, one spacing along the first edge. Emitting through the tracer,
    // not through the shape's handler, proves that the touch made the shape a listener.
    first.gameObject().transform().SetPosition({0.4f, 0.0f, 0.0f});
    first.EmitWithoutValidation();
    EXPECT_EQ(shape.pathPoints, 1);
    EXPECT_TRUE(shape.visitedAndTouchedDict.at(2).covered);
    shape.SetCompleted();
    first.EmitWithoutValidation();
    EXPECT_EQ(shape.pathPoints, 1) << "a completed shape follows the trail no more";
}

TEST_F(TraceableShapeTest, ATouchWithoutATracerColoursTheNodeButFollowsNothing) {
    TraceableShape& shape = MakeShape(Square(1.0f));
    EventLog log;
    log.Watch(shape);
    // The stick has a parent, but neither object carries a Tracer, so the search upwards runs to
    // the root and fails. The log line names the whole path from root to collider.
    engine::GameObject& root = scene->CreateGameObject("Arm");
    engine::GameObject& stick = scene->CreateGameObject("Stick", &root);
    auto& collider = stick.AddComponent<engine::CircleCollider2D>();
    shape.HandleVertexTouched(*shape.visitedAndTouchedDict.at(3).node, collider);
    EXPECT_TRUE(engine.log().Contains("Arm | Stick has no parent component Tracer"));
    EXPECT_FALSE(shape.touched);
    EXPECT_TRUE(shape.visitedAndTouchedDict.at(3).covered);
    EXPECT_EQ(log.events, std::vector<std::string>{"start"});
    // With no tracer to take a thickness from, the point is reported by a warning and left out of
    // the count. It does not matter that it lies right on node 0.
    shape.OnTrailPointEmitted({0.0f, 0.0f});
    EXPECT_EQ(engine.log().Count(engine::LogLevel::Warning, TraceableShape::kNoTracerWarning), 1);
    EXPECT_EQ(shape.pathPoints, 0);
}

TEST_F(TraceableShapeTest, AShapeRemovedMidTraceStopsFollowingTheTrail) {
    TraceableShape& shape = MakeShape(Square(1.0f));
    Tracer& tracer = MakeTracer();
    Touch(shape, 0, tracer);
    engine::DestroyImmediate(&shape.gameObject());
    // The shape is gone by now; its address serves only as the key for the lookup and is not
    // followed. If the listener were still there, the next emission would call into a destroyed
    // object.
    EXPECT_FALSE(tracer.onPointEmitted.Contains(&shape));
    tracer.EmitWithoutValidation();
    engine.RunFrames(3, kTraceableShapeStep);
}

// Two shapes side by side have nodes of the same indices; one shape's trail covers only its own.
TEST_F(TraceableShapeTest, AnotherShapesNodesDoNotCount) {
    TraceableShape& mine = MakeShape(Square(1.0f), {0.0f, 0.0f});
    TraceableShape& other = MakeShape(Square(1.0f), {3.0f, 0.0f});
    Tracer& tracer = MakeTracer();
    Touch(mine, 0, tracer);
    // Node 5 exists in both shapes. A shape that matched overlapped nodes by index alone would
    // mark its own node 5 here, three units away from the point.
    mine.OnTrailPointEmitted(NodeAt(other, 5));
    EXPECT_EQ(mine.pathPoints, 1);
    EXPECT_EQ(mine.pathPointsSuccess, 0);
    EXPECT_FALSE(mine.visitedAndTouchedDict.at(5).covered);
    EXPECT_EQ(mine.visited.size(), 1u);
}

TEST_F(TraceableShapeTest, ColouredNodesRiseInDrawingOrderByTheirIndex) {
    TraceableShape& shape = MakeShape(Square(1.0f));
    Tracer& tracer = MakeTracer();
    Touch(shape, 0, tracer);
    shape.OnTrailPointEmitted(NodeAt(shape, 7));
    int colored = 0;
    // Watched after the node is covered and before completion, so the single count shows that
    // colouring happens when the shape completes.
    shape.visitedAndTouchedDict.at(7).node->onSetColored.Add([&] { ++colored; });
    shape.SetCompleted();
    EXPECT_EQ(colored, 1);
    // The base order 10 plus the index 7. Node 3 was never covered, so it keeps the 10 it was made
    // with.
    EXPECT_EQ(shape.visitedAndTouchedDict.at(7).node->GetComponentInChildren<engine::SpriteRenderer>()->sortingOrder, 17);
    EXPECT_EQ(shape.visitedAndTouchedDict.at(3).node->GetComponentInChildren<engine::SpriteRenderer>()->sortingOrder, 10);
}

TEST_F(TraceableShapeTest, ADebugPointMarksEveryTrailPoint) {
    TraceableShape& shape = MakeShape(Square(1.0f));
    // An empty object is enough, as the test only looks at the name and place of what the shape
    // makes from the template.
    shape.debugPointTemplate = engine::Prefab{"Dot", [](engine::GameObject&) {}};
    Tracer& tracer = MakeTracer();
    Touch(shape, 0, tracer);
    shape.OnTrailPointEmitted({0.3f, 0.7f});
    int dots = 0;
    for (engine::Transform* child : shape.transform().children()) {
        // The nodes are children of the shape as well, so the dots are picked out by name.
        if (child->gameObject().name() != "Dot") continue;
        ++dots;
        EXPECT_EQ(child->position(), glm::vec3(0.3f, 0.7f, 0.0f));
    }
    EXPECT_EQ(dots, 1);
}

// The whole road through physics: a hand with a tracer on a dynamic body moves round the square;
// its collider touches a node, and its trail points cover the rest until the shape completes.
TEST_F(TraceableShapeTest, AHandTracingTheSquareCompletesItWithAHighScore) {
    // Larger nodes and a wider trail than elsewhere, so that a hand moving in steps of 0.05 leaves
    // no node between two points. The lifetime of 10 s is far longer than the walk.
    TraceableShape& shape = MakeShape(Square(1.0f), {0.0f, 0.0f}, 0.1f, 10.0f);
    Tracer& tracer = MakeTracer(0.3f, true);
    auto* body = tracer.GetComponent<engine::Rigidbody2D>();
    body->SetPosition({-0.6f, 0.0f});
    EventLog log;
    log.Watch(shape);
    const std::vector<glm::vec2> corners = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    glm::vec2 at{-0.6f, 0.0f};
    // The way is 0.6 to the first corner and 4 round the square: 92 moves, about 1.84 s. That is
    // too short for closing at the first node, so completion has to come from coverage. As 12 of
    // 13 nodes are below 95 %, all 13 must be covered, both nodes on the first corner among them.
    for (size_t leg = 0; leg < corners.size() && !shape.completed; ++leg) {
        while (glm::length(corners[leg] - at) > 1e-4f && !shape.completed) {
            const glm::vec2 towards = corners[leg] - at;
            // The last move of a leg is cut to what is left, so the hand lands on the corner
            // instead of stepping over it and turning back.
            const float move = std::min(glm::length(towards), 0.05f);
            at += towards / glm::length(towards) * move;
            // The body is moved through physics and not by its transform, so the contacts with the
            // nodes are found on the way.
            body->MovePosition(at);
            engine.RunFrames(1, kTraceableShapeStep);
        }
    }
    ASSERT_TRUE(shape.completed);
    EXPECT_EQ(shape.collidedTracer.get(), &tracer);
    EXPECT_EQ(log.Count("start"), 1);
    EXPECT_EQ(log.Count("success"), 1);
    EXPECT_GE(shape.CalculateTrailScore(), 90.0f);
    EXPECT_EQ(shape.pathPointsSuccess, shape.pathPoints);
}

}  // namespace
}  // namespace Fizzmoor::Spells
