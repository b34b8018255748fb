#pragma once

#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "minigames/spells/ShapePathConfig.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace engine {
class Collider2D;
}

namespace Fizzmoor::Spells {

class TraceableNode;
class Tracer;

// One spell shape on screen: lays touch nodes along its polygon, follows the trail of the first
// tracer that touches a node, completes (by coverage, by the trail closing its loop after 2 s, or
// by expiry), scores (covered share of the nodes times the share of trail points on the shape) and
// tells every node whether it was covered.
class TraceableShape : public engine::Component {
public:
    static constexpr const char* kSetExpired = "SetExpired";
    static constexpr const char* kNoTracerWarning = "Cannot calculate trail score, no tracer attached";
    // The physics layer of the nodes' colliders.
    static constexpr const char* kNodeLayer = "Game";
    // Seconds after the first touch from which returning to the first node closes the shape.
    static constexpr double kLoopTime = 2.0;

    // A node and whether the trail covered it.
    struct NodeState {
        engine::Ref<TraceableNode> node;
        bool covered = false;
    };

    std::optional<ShapePathConfig> pathConfig;
    float percentageConsideredSuccess = 75.0f;
    float spaceBetweenPoints = 0.4f;
    engine::Prefab traceableNodeTemplate;
    std::optional<engine::Prefab> popScoreTemplate;
    float percentConsideredComplete = 95.0f;
    float maxLifetime = 0.0f;
    engine::Event<> onPlayerStart;
    engine::Event<> onSuccess;
    engine::Event<> onFailure;
    engine::Event<> onComplete;
    engine::Event<> onExpiry;
    std::optional<engine::Prefab> debugPointTemplate;
    bool touched = false;
    int32_t pathPoints = 0;
    int32_t pathPointsSuccess = 0;
    std::set<int32_t> visited;
    // Every node by its index.
    std::map<int32_t, NodeState> visitedAndTouchedDict;
    bool completed = false;
    int32_t totalNodes = 0;
    engine::Ref<TraceableNode> endNode;
    double startTime = 0.0;
    engine::Ref<Tracer> collidedTracer;

    TraceableShape();

    std::vector<TraceableNode*> GenerateNodes(const ShapePathConfig& path, float step);
    TraceableNode* CreateTraceableNode(glm::vec2 position, int32_t index);
    void RegisterListenerForNodeOverlap(TraceableNode& node);
    void HandleVertexTouched(TraceableNode& nodeTouched, engine::Collider2D& other);
    void SetNodeColored(TraceableNode& node);
    void OnTrailPointEmitted(glm::vec2 point);
    void SetCompleted();
    void SetExpired();
    // Percent: covered nodes / totalNodes x trail points on the shape / trail points x 100.
    float CalculateTrailScore() const;
    // The score as the pop shows it: rounded to the nearest whole number, halves to even.
    static int32_t RoundedScore(float score);

    void OnStarted() override;
    void OnDestroyed() override;

private:
    void MarkCovered(int32_t index);
    void StopFollowingTracer();

    engine::EventHandle trailSubscription_ = 0;
};

}  // namespace Fizzmoor::Spells
