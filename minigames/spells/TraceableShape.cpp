/*
 * Turns a polygon into a chain of touch nodes and judges how well a wand's trail follows it. The
 * first touch by a tracer subscribes the shape to that tracer's points; each point then marks the
 * nodes near it and counts as on or off the shape. Coverage, a closed loop or the expiry timer
 * leads to SetCompleted, which runs once, scores the trace and raises the result events. Node
 * indices link the chain, the covered flags and the set of visited nodes.
 */
#include "minigames/spells/TraceableShape.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/time/Time.h"
#include "gameruntime/ui/PopScore.h"
#include "minigames/spells/TraceableNode.h"
#include "minigames/spells/Tracer.h"

#include <fmt/format.h>

#include <glm/geometric.hpp>

#include <cmath>

namespace Fizzmoor::Spells {

TraceableShape::TraceableShape() {
    RegisterInvokable(kSetExpired, [this] { SetExpired(); });
}

void TraceableShape::OnStarted() {
    // Without a path totalNodes stays 0, so the score is 0 and only the timer can end the shape.
    if (pathConfig) {
        totalNodes = static_cast<int32_t>(GenerateNodes(*pathConfig, spaceBetweenPoints).size());
    } else {
        engine::LogError(fmt::format("TraceableShape on {}: no path", gameObject().GetSceneObjectPath()));
    }
    // A lifetime of 0 means that the shape never expires.
    if (maxLifetime > 0.0f) Invoke(kSetExpired, maxLifetime);
}

// The tracer can outlive the shape, so its event must not keep a callback into it.
void TraceableShape::OnDestroyed() { StopFollowingTracer(); }

// Each edge gets a node on its start and one every step along it, and the first vertex gets an
// extra one. A triangle of radius 1.45 has edges of about 2.51; a step of 0.4 puts 1 + 6 nodes on
// each, 22 in all.
std::vector<TraceableNode*> TraceableShape::GenerateNodes(const ShapePathConfig& path, float step) {
    std::vector<TraceableNode*> nodes;
    const std::vector<glm::vec2>& vertices = path.vertices;
    if (vertices.empty()) {
        engine::LogWarning(fmt::format("TraceableShape on {}: the path has no vertices", gameObject().GetSceneObjectPath()));
        return nodes;
    }
    // A spacing that is not positive would never end an edge: nodes go on the vertices only.
    const bool spaced = std::isfinite(step) && step > 0.0f;
    if (!spaced) {
        engine::LogError(fmt::format("TraceableShape on {}: node spacing {} is not positive; nodes on the vertices only",
                                     gameObject().GetSceneObjectPath(), step));
    }
    auto add = [&](glm::vec2 at) {
        if (TraceableNode* node = CreateTraceableNode(at, static_cast<int32_t>(nodes.size()))) nodes.push_back(node);
    };
    add(vertices[0]);
    const size_t n = vertices.size();
    // Running to n with end taken modulo n adds the closing edge from the last vertex to the
    // first.
    for (size_t i = 1; i <= n; ++i) {
        const glm::vec2 start = vertices[i - 1];
        const glm::vec2 end = vertices[i % n];
        add(start);
        const float length = glm::length(end - start);
        // Written as a negation so that a NaN length is skipped too. Past this line length is at
        // least step, hence above zero and fit to divide by.
        if (!spaced || !(length >= step)) continue;
        const glm::vec2 direction = (end - start) / length;
        for (float distance = step; distance <= length; distance += step) add(start + direction * distance);
    }
    return nodes;
}

TraceableNode* TraceableShape::CreateTraceableNode(glm::vec2 position, int32_t index) {
    engine::GameObject& made = engine::Instantiate(traceableNodeTemplate, &gameObject());
    made.transform().SetLocalPosition({position.x, position.y, 0.0f});
    made.SetName(fmt::format("Vertex {0}", index));
    TraceableNode* node = made.GetComponent<TraceableNode>();
    if (!node) {
        engine::LogError(fmt::format("TraceableShape on {}: the node template has no TraceableNode; one is added",
                                     gameObject().GetSceneObjectPath()));
        node = &made.AddComponent<TraceableNode>();
    }
    node->index = index;
    RegisterListenerForNodeOverlap(*node);
    // The index is the key, so it must be unique within the shape; GenerateNodes numbers nodes
    // from 0 in order.
    visitedAndTouchedDict[index] = NodeState{node, false};
    return node;
}

void TraceableShape::RegisterListenerForNodeOverlap(TraceableNode& node) {
    node.onNodeOverlapBegan.Add([this](TraceableNode& touched, engine::Collider2D& other) { HandleVertexTouched(touched, other); },
                                this);
}

void TraceableShape::HandleVertexTouched(TraceableNode& nodeTouched, engine::Collider2D& other) {
    // Only the first tracer's touch starts a trace. After that, nodes are covered by trail points,
    // not by the wand's collider.
    if (completed || touched) return;
    SetNodeColored(nodeTouched);
    onPlayerStart.Invoke();
    Tracer* tracer = other.gameObject().GetComponentInParent<Tracer>();
    if (!tracer) {
        engine::LogWarning(other.gameObject().GetSceneObjectPath() + " has no parent component Tracer");
        return;
    }
    trailSubscription_ = tracer->onPointEmitted.Add([this](glm::vec2 point) { OnTrailPointEmitted(point); }, this);
    collidedTracer = tracer;
    // The node where the trace began is also the one that closes the loop.
    endNode = &nodeTouched;
    touched = true;
    startTime = engine::Time::time();
}

void TraceableShape::MarkCovered(int32_t index) {
    // The set gives the running coverage and the flag the final score and colours, so both are
    // updated together. Marking a node twice changes nothing.
    visited.insert(index);
    auto found = visitedAndTouchedDict.find(index);
    if (found != visitedAndTouchedDict.end()) found->second.covered = true;
}

void TraceableShape::SetNodeColored(TraceableNode& node) { MarkCovered(node.index); }

void TraceableShape::OnTrailPointEmitted(glm::vec2 point) {
    Tracer* tracer = collidedTracer.get();
    if (!tracer) {
        engine::LogWarning(kNoTracerWarning);
        return;
    }
    if (debugPointTemplate) {
        engine::GameObject& marker = engine::Instantiate(*debugPointTemplate, &gameObject());
        marker.transform().SetPosition({point.x, point.y, 0.0f});
    }
    // Counted even when the point misses the shape, which is how straying lowers the score.
    ++pathPoints;
    bool onShape = false;
    bool reachedEnd = false;
    const uint32_t mask = engine::LayerMask::GetMask({kNodeLayer});
    for (engine::Collider2D* collider : engine::Physics2D::OverlapCircleAll(point, tracer->thickness() * 0.5f, mask)) {
        TraceableNode* node = collider->gameObject().GetComponentInParent<TraceableNode>();
        // Only this shape's own nodes count; another shape's node with the same index is not this one.
        if (!node || node->gameObject().parent() != &gameObject()) continue;
        onShape = true;
        MarkCovered(node->index);
        if (endNode && *endNode == *node) reachedEnd = true;
    }
    // Once per point, however many nodes it covers, so the successes never exceed pathPoints.
    if (onShape) ++pathPointsSuccess;
    // With 22 nodes, 21 visited make 95.5 percent and pass the default limit of 95, while 20 make
    // 90.9 and do not.
    const float coverage = totalNodes > 0 ? static_cast<float>(visited.size()) * 100.0f / static_cast<float>(totalNodes) : 0.0f;
    if (totalNodes > 0 && percentConsideredComplete <= coverage) {
        // The trail begins at the end node, so without the minimum time its first points would
        // close the loop at once.
        SetCompleted();
    } else if (reachedEnd && engine::Time::time() - startTime >= kLoopTime) {
        SetCompleted();
    }
}

void TraceableShape::StopFollowingTracer() {
    if (Tracer* tracer = collidedTracer.get(); tracer && trailSubscription_ != 0) tracer->onPointEmitted.Remove(trailSubscription_);
    trailSubscription_ = 0;
}

void TraceableShape::SetCompleted() {
    if (completed) return;
    // The timer, the subscription and the flag are settled before any event is raised, so a
    // listener cannot bring about a second completion.
    CancelInvoke(kSetExpired);
    StopFollowingTracer();
    completed = true;
    const float score = CalculateTrailScore();
    if (popScoreTemplate) {
        engine::GameObject& pop = engine::Instantiate(*popScoreTemplate, *gameObject().scene(), transform().position(),
                                                      glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        if (auto* label = pop.GetComponentInChildren<Fizzmoor::Common::PopScore>(true)) {
            label->score = RoundedScore(score);
        } else {
            engine::LogError(fmt::format("TraceableShape on {}: the pop-score template has no PopScore",
                                         gameObject().GetSceneObjectPath()));
        }
    }
    // Compares the unrounded score. A shape nobody touched scores 0 and so raises onFailure under
    // the default limit.
    if (score >= percentageConsideredSuccess) {
        onSuccess.Invoke();
    } else {
        onFailure.Invoke();
    }
    for (auto& [index, state] : visitedAndTouchedDict) {
        TraceableNode* node = state.node.get();
        if (!node) continue;
        if (state.covered) {
            node->SetColored();
        } else {
            node->SetMissed();
        }
    }
    // Raised last, when every node already has its verdict.
    onComplete.Invoke();
}

void TraceableShape::SetExpired() {
    if (completed) return;
    SetCompleted();
    // Follows onComplete, and comes only when the timer ended the shape.
    onExpiry.Invoke();
}

// Multiplies coverage by accuracy, so both must be high: 21 of 22 nodes and 45 of 50 points on the
// shape give 0.955 x 0.9 x 100, about 85.9.
float TraceableShape::CalculateTrailScore() const {
    if (!collidedTracer) {
        engine::LogWarning(kNoTracerWarning);
        return 0.0f;
    }
    // Nothing to divide by (no nodes, or no trail point yet): no score rather than NaN.
    if (totalNodes <= 0 || pathPoints <= 0) return 0.0f;
    int covered = 0;
    for (const auto& [index, state] : visitedAndTouchedDict) covered += state.covered ? 1 : 0;
    return static_cast<float>(covered) / static_cast<float>(totalNodes) * (static_cast<float>(pathPointsSuccess) / static_cast<float>(pathPoints)) * 100.0f;
}

int32_t TraceableShape::RoundedScore(float score) {
    // Converting NaN or infinity to an integer is undefined, so those become 0.
    return std::isfinite(score) ? static_cast<int32_t>(std::nearbyint(score)) : 0;
}

}  // namespace Fizzmoor::Spells
