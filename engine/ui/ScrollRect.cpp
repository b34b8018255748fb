/*
 * Scrolls by shifting the content's anchored position inside the viewport. Dragging and setting a
 * normalised position both end as a delta given to MoveContent, which clamps it, applies it and
 * raises the event. No scroll position is stored; GetBounds derives it from the current rectangles
 * on each call. When GetBounds fails, queries return zero and moves do nothing.
 */
#include "engine/ui/ScrollRect.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace engine::ui {

void ScrollRect::SetContent(RectTransform* rect) {
    content_ = rect;
}

RectTransform* ScrollRect::viewport() const {
    if (RectTransform* rect = viewport_.get()) return rect;
    return GetComponent<RectTransform>();
}

void ScrollRect::SetViewport(RectTransform* rect) {
    viewport_ = rect;
}

bool ScrollRect::GetBounds(Bounds& bounds) const {
    RectTransform* content = content_.get();
    RectTransform* view = viewport();
    // The content's local position is in its parent's space, so it compares directly with the
    // viewport's rectangle only when the viewport is that parent.
    if (!content || !view || content->parentRect() != view) return false;
    const Rect viewRect = view->rect();
    const Rect contentRect = content->rect();
    const glm::vec2 offset = glm::vec2(content->transform().localPosition());
    bounds.viewMin = viewRect.min();
    bounds.viewSize = viewRect.size();
    bounds.contentMin = offset + contentRect.min();
    bounds.contentSize = contentRect.size();
    return true;
}

glm::vec2 ScrollRect::normalizedPosition() const {
    Bounds b;
    if (!GetBounds(b)) return glm::vec2(0.0f);
    glm::vec2 out{0.0f};
    for (int axis = 0; axis < 2; ++axis) {
        const float room = b.contentSize[axis] - b.viewSize[axis];
        // Content 300 long in a view of 100 leaves 200 of room; with its lower edge 50 below the
        // view's, the result is 0.25. Content that fits yields just 0 or 1, which avoids dividing
        // by zero.
        out[axis] = room <= 0.0f ? (b.viewMin[axis] > b.contentMin[axis] ? 1.0f : 0.0f)
                                 : (b.viewMin[axis] - b.contentMin[axis]) / room;
    }
    return out;
}

void ScrollRect::SetNormalizedPosition(glm::vec2 value) {
    Bounds b;
    if (!GetBounds(b)) return;
    glm::vec2 delta{0.0f};
    for (int axis = 0; axis < 2; ++axis) {
        const float room = b.contentSize[axis] - b.viewSize[axis];
        if (room <= 0.0f) continue;
        const float wantedMin = b.viewMin[axis] - std::clamp(value[axis], 0.0f, 1.0f) * room;
        delta[axis] = wantedMin - b.contentMin[axis];
    }
    MoveContent(delta);
}

void ScrollRect::SetHorizontalNormalizedPosition(float value) {
    // The other axis is read back and passed along so that it keeps its place.
    SetNormalizedPosition({value, normalizedPosition().y});
}
void ScrollRect::SetVerticalNormalizedPosition(float value) {
    SetNormalizedPosition({normalizedPosition().x, value});
}

void ScrollRect::MoveContent(glm::vec2 delta) {
    Bounds b;
    if (!GetBounds(b)) return;
    for (int axis = 0; axis < 2; ++axis) {
        const float room = b.contentSize[axis] - b.viewSize[axis];
        if (room <= 0.0f) {
            delta[axis] = 0.0f;
            continue;
        }
        // contentMin must stay within [viewMin - room, viewMin].
        const float next = std::clamp(b.contentMin[axis] + delta[axis], b.viewMin[axis] - room, b.viewMin[axis]);
        // Only the part of the move that fits is kept. With viewMin 0 and contentMin -50, a delta
        // of 80 becomes 50.
        delta[axis] = next - b.contentMin[axis];
    }
    // Pushing against an end changes nothing, so no event is raised.
    if (delta == glm::vec2(0.0f)) return;
    RectTransform* content = content_.get();
    content->SetAnchoredPosition(content->anchoredPosition() + delta);
    onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::OnBeginDrag(PointerEventData&) {}

void ScrollRect::OnDrag(PointerEventData& eventData) {
    RectTransform* view = viewport();
    if (!view) return;
    // Pixels to the viewport's units.
    const glm::vec2 scale = glm::max(glm::vec2(view->transform().lossyScale()), glm::vec2(1e-6f));
    // The divisor is at least 1e-6, so a zero scale cannot divide by zero. At scale 2, a drag of
    // 10 pixels moves the content 5 units.
    glm::vec2 delta = eventData.delta / scale;
    if (!horizontal_) delta.x = 0.0f;
    if (!vertical_) delta.y = 0.0f;
    MoveContent(delta);
}

void ScrollRect::OnEndDrag(PointerEventData&) {}

}  // namespace engine::ui
