/*
 * Passes a collider's touch on to the node's shape, and the shape's verdict on to whatever draws
 * the node.
 */
#include "minigames/spells/TraceableNode.h"

#include "engine/core/GameObject.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/render/SpriteRenderer.h"

namespace Fizzmoor::Spells {

void TraceableNode::OnOverlapBegan2D(engine::Collider2D& other) {
    if (!other.isActiveAndEnabled()) return;
    onNodeOverlapBegan.Invoke(*this, other);
}

void TraceableNode::SetColored() {
    // Adds to the present order, so a second call would raise the sprite again.
    if (auto* sprite = GetComponentInChildren<engine::SpriteRenderer>(true)) sprite->sortingOrder += index;
    onSetColored.Invoke();
}

void TraceableNode::SetMissed() { onSetMissed.Invoke(); }

}  // namespace Fizzmoor::Spells
