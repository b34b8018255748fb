/*
 * Computes a UI element's rectangle from its anchors, pivot and sizes, and writes the resulting x
 * and y into the Transform. Sizes are not cached: rect() asks the parent for its size, which asks
 * its own parent, up to the root. Positions are stored, so each setter ends in Apply, which
 * carries the change down the tree. World-corner and canvas-space queries go through those stored
 * Transforms and therefore rely on Apply having run.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine::ui {

RectTransform& RectTransform::Of(GameObject& object) {
    if (auto* existing = object.GetComponent<RectTransform>()) return *existing;
    return object.AddComponent<RectTransform>();
}

void RectTransform::SetAnchorMin(glm::vec2 value) {
    anchorMin_ = value;
    Apply();
}
void RectTransform::SetAnchorMax(glm::vec2 value) {
    anchorMax_ = value;
    Apply();
}
void RectTransform::SetPivot(glm::vec2 value) {
    pivot_ = value;
    Apply();
}
void RectTransform::SetSizeDelta(glm::vec2 value) {
    sizeDelta_ = value;
    Apply();
}
void RectTransform::SetAnchoredPosition(glm::vec2 value) {
    anchoredPosition_ = value;
    Apply();
}

// With anchoredPosition 10, sizeDelta 100 and pivot 0.5 on an axis, this gives -40 and offsetMax
// gives 60.
glm::vec2 RectTransform::offsetMin() const {
    return anchoredPosition_ - sizeDelta_ * pivot_;
}
glm::vec2 RectTransform::offsetMax() const {
    return anchoredPosition_ + sizeDelta_ * (glm::vec2(1.0f) - pivot_);
}
// Moves the lower-left corner while the upper-right stays put. From size 100, pivot 0.5 and
// position 0, setting -30 is a change of 20: the size becomes 80 and the position 10, so offsetMax
// is still 50.
void RectTransform::SetOffsetMin(glm::vec2 value) {
    const glm::vec2 change = value - offsetMin();
    sizeDelta_ -= change;
    anchoredPosition_ += change * (glm::vec2(1.0f) - pivot_);
    Apply();
}
void RectTransform::SetOffsetMax(glm::vec2 value) {
    const glm::vec2 change = value - offsetMax();
    sizeDelta_ += change;
    anchoredPosition_ += change * pivot_;
    Apply();
}

RectTransform* RectTransform::parentRect() const {
    Transform* parent = transform().parent();
    return parent ? parent->gameObject().GetComponent<RectTransform>() : nullptr;
}

glm::vec2 RectTransform::parentRectSize() const {
    const RectTransform* parent = parentRect();
    return parent ? parent->rect().size() : glm::vec2(0.0f);
}

Rect RectTransform::rect() const {
    // Anchors 0 and 1 under a parent 200 wide with sizeDelta -20 give 180. With no parent
    // rectangle the size is sizeDelta alone.
    const glm::vec2 size = (anchorMax_ - anchorMin_) * parentRectSize() + sizeDelta_;
    const glm::vec2 min = -pivot_ * size;
    return Rect{min.x, min.y, size.x, size.y};
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const int i = static_cast<int>(axis);
    // Solves the size formula of rect() for sizeDelta: a size of 120 with anchors 0.25 and 0.75 in
    // a parent of 200 needs 20.
    sizeDelta_[i] = size - parentRectSize()[i] * (anchorMax_[i] - anchorMin_[i]);
    Apply();
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    const int axis = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    const bool fromEnd = edge == Edge::Top || edge == Edge::Right;
    const float anchor = fromEnd ? 1.0f : 0.0f;
    anchorMin_[axis] = anchor;
    anchorMax_[axis] = anchor;
    sizeDelta_[axis] = size;
    // The position is that of the pivot, so the pivot's share of the size is added to the inset.
    // Inset 10, size 50 and pivot 0.5 give 35 from the left edge and -35 from the right.
    anchoredPosition_[axis] = fromEnd ? -inset - size * (1.0f - pivot_[axis]) : inset + size * pivot_[axis];
    Apply();
}

std::array<glm::vec3, 4> RectTransform::GetWorldCorners() const {
    const Rect r = rect();
    const Transform& t = transform();
    return {t.TransformPoint({r.x, r.y, 0.0f}), t.TransformPoint({r.x, r.y + r.height, 0.0f}),
            t.TransformPoint({r.x + r.width, r.y + r.height, 0.0f}), t.TransformPoint({r.x + r.width, r.y, 0.0f})};
}

Rect RectTransform::canvasRect() const {
    const RectTransform* root = this;
    for (const RectTransform* r = parentRect(); r; r = r->parentRect()) root = r;
    if (root == this) {
        const Rect own = rect();
        // rect() starts at -pivot * size, so adding that amount back puts the origin at the
        // lower-left corner.
        return {own.x + pivot_.x * own.width, own.y + pivot_.y * own.height, own.width, own.height};
    }
    const Rect rootRect = root->rect();
    glm::vec2 low{0.0f}, high{0.0f};
    bool first = true;
    // A rotated element can have its extremes at any corner, so all four are compared.
    for (const glm::vec3& corner : GetWorldCorners()) {
        const glm::vec2 p = root->WorldToLocal(corner) - rootRect.min();
        low = first ? p : glm::min(low, p);
        high = first ? p : glm::max(high, p);
        first = false;
    }
    return {low.x, low.y, high.x - low.x, high.y - low.y};
}

glm::vec2 RectTransform::WorldToLocal(const glm::vec3& world) const {
    return glm::vec2(transform().InverseTransformPoint(world));
}

void RectTransform::ApplySelf() {
    const RectTransform* parent = parentRect();
    if (!parent) return;  // a root's placement is its canvas's or its owner's
    const Rect parentRect = parent->rect();
    const glm::vec2 anchorLow = parentRect.min() + anchorMin_ * parentRect.size();
    const glm::vec2 anchorHigh = parentRect.min() + anchorMax_ * parentRect.size();
    // The pivot also picks the reference point between the anchors: stretched from -100 to 100
    // with pivot 0.5, it is 0.
    const glm::vec2 position = glm::mix(anchorLow, anchorHigh, pivot_) + anchoredPosition_;
    const glm::vec3& current = transform().localPosition();
    if (current.x != position.x || current.y != position.y) {
        transform().SetLocalPosition({position.x, position.y, current.z});
    }
}

void RectTransform::Apply() {
    ApplySelf();
    // A child's place depends on this rectangle, so it is recomputed too. The descent stops at a
    // child without a RectTransform.
    for (Transform* child : transform().children()) {
        if (auto* rect = child->gameObject().GetComponent<RectTransform>()) rect->Apply();
    }
}

}  // namespace engine::ui
