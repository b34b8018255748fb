/*
 * Gives layout groups their list of children, the alignment factor and the placement of a child on
 * one axis.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/core/GameObject.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

RectTransform& LayoutGroup::rectTransform() const {
    return RectTransform::Of(gameObject());
}

std::vector<RectTransform*> LayoutGroup::children() const {
    return LayoutUtility::LayoutChildren(rectTransform());
}

float LayoutGroup::AlignmentOnAxis(int axis) const {
    const int value = static_cast<int>(childAlignment_);
    // The enum runs in rows of three, so the remainder is the column and the quotient the row:
    // LowerCenter is 7, giving 0.5 across and 1 down.
    return axis == 0 ? static_cast<float>(value % 3) * 0.5f : static_cast<float>(value / 3) * 0.5f;
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float position, float size) {
    glm::vec2 anchor = child.anchorMin();
    anchor[axis] = axis == 0 ? 0.0f : 1.0f;
    glm::vec2 anchorMax = child.anchorMax();
    anchorMax[axis] = anchor[axis];
    glm::vec2 sizeDelta = child.sizeDelta();
    sizeDelta[axis] = size;
    glm::vec2 anchored = child.anchoredPosition();
    // The offset runs from the anchor to the pivot with y up: position 10, size 40 and pivot 0.5
    // give -30 vertically.
    anchored[axis] = axis == 0 ? position + size * child.pivot().x : -position - size * (1.0f - child.pivot().y);
    child.SetAnchorMin(anchor);
    child.SetAnchorMax(anchorMax);
    child.SetSizeDelta(sizeDelta);
    child.SetAnchoredPosition(anchored);
}

}  // namespace engine::ui
