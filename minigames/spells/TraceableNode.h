#pragma once

#include "engine/core/Component.h"
#include "engine/reactive/Event.h"

#include <cstdint>

namespace engine {
class Collider2D;
}

namespace Fizzmoor::Spells {

// One touch node of a spell shape. Reports the first overlap of an active, enabled collider and,
// when its shape completes, whether it was covered. Two nodes are equal when their indices are.
class TraceableNode : public engine::Component {
public:
    // An active, enabled collider began to overlap the node.
    engine::Event<TraceableNode&, engine::Collider2D&> onNodeOverlapBegan;
    // Raised at the shape's completion: covered, or missed.
    engine::Event<> onSetColored;
    engine::Event<> onSetMissed;
    // Position of the node in its shape's chain.
    int32_t index = 0;

    // Draws the node's first sprite above the nodes before it in the chain, then onSetColored.
    void SetColored();
    void SetMissed();

    void OnOverlapBegan2D(engine::Collider2D& other) override;

    bool operator==(const TraceableNode& other) const { return index == other.index; }
};

}  // namespace Fizzmoor::Spells
