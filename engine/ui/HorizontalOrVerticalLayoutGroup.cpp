/*
 * Sizes and places children in a row or column, running the same code for x (axis 0) and y (axis
 * 1). CalculateSize reports what the group needs, and SetLayout then divides the room it actually
 * got. Both take child sizes from ChildSize. Along the main axis children compete for room; across
 * it each is fitted on its own.
 */
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"

#include "engine/ui/LayoutUtility.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace engine::ui {

float HorizontalOrVerticalLayoutGroup::ChildSize(const RectTransform& child, int axis, bool preferred) const {
    // An uncontrolled child answers with its current size for minimum and preferred alike.
    if (!Controls(axis)) return child.rect().size()[axis];
    return preferred ? LayoutUtility::GetPreferredSize(child, axis) : LayoutUtility::GetMinSize(child, axis);
}

float HorizontalOrVerticalLayoutGroup::CalculateSize(int axis, bool preferred) const {
    const float paddingSize = axis == 0 ? padding().horizontal() : padding().vertical();
    // True for y in a column and for x in a row; sizes then add up, while across the main axis the
    // largest child decides.
    const bool alongMain = (axis == 1) == vertical_;
    const auto kids = children();
    float total = 0.0f;
    for (const RectTransform* child : kids) {
        const float size = ChildSize(*child, axis, preferred);
        total = alongMain ? total + size : std::max(total, size);
    }
    // The empty check also keeps the unsigned `size() - 1` from wrapping.
    if (alongMain && !kids.empty()) total += spacing_ * static_cast<float>(kids.size() - 1);
    return total + paddingSize;
}

void HorizontalOrVerticalLayoutGroup::SetLayout() {
    SetAlongAxis(0);
    SetAlongAxis(1);
}

void HorizontalOrVerticalLayoutGroup::SetAlongAxis(int axis) {
    const auto kids = children();
    if (kids.empty()) return;
    const float available = rectTransform().rect().size()[axis];
    const float start = axis == 0 ? padding().left : padding().top;
    const float inner = available - (axis == 0 ? padding().horizontal() : padding().vertical());
    const float alignment = AlignmentOnAxis(axis);
    const bool alongMain = (axis == 1) == vertical_;

    if (!alongMain) {
        for (RectTransform* child : kids) {
            float size = ChildSize(*child, axis, true);
            if (Controls(axis)) {
                const float min = LayoutUtility::GetMinSize(*child, axis);
                const bool fills = Expands(axis) || LayoutUtility::GetFlexibleSize(*child, axis) > 0.0f;
                // The minimum wins over the room: with minimum 50 and preferred 200, a child that
                // does not fill gets 120 in a room of 120, but 50 in a room of 30, and overflows.
                size = std::max(min, fills ? inner : std::min(size, inner));
            }
            SetChildAlongAxis(*child, axis, start + (inner - size) * alignment, size);
        }
        return;
    }

    std::vector<float> sizes;
    std::vector<float> weights;
    float used = spacing_ * static_cast<float>(kids.size() - 1);
    float weightSum = 0.0f;
    for (RectTransform* child : kids) {
        sizes.push_back(ChildSize(*child, axis, true));
        float weight = LayoutUtility::GetFlexibleSize(*child, axis);
        // Forced expansion is a floor for the weight, so a child with flexible size 3 still gets
        // three times the share of one with 0.
        if (Expands(axis)) weight = std::max(weight, 1.0f);
        weights.push_back(weight);
        used += sizes.back();
        weightSum += weight;
    }
    float spare = inner - used;
    // A slot is the room reserved for a child, its size what it occupies. With 300 inside, no
    // spacing, sizes 50 and 100 and weights 1 and 2, the spare 150 makes slots of 100 and 200.
    std::vector<float> slots = sizes;
    if (spare > 0.0f && weightSum > 0.0f) {
        // A controlled child grows into its share; an uncontrolled one keeps its size in a wider slot.
        for (size_t i = 0; i < kids.size(); ++i) slots[i] += spare * weights[i] / weightSum;
        if (Controls(axis)) sizes = slots;
        // The slots now hold the spare room; leaving it here would shift the whole block by it
        // again.
        spare = 0.0f;
    }
    // Negative spare counts as zero, so children that do not fit start at the padding and run past
    // the far end.
    float position = start + std::max(spare, 0.0f) * alignment;
    for (size_t i = 0; i < kids.size(); ++i) {
        SetChildAlongAxis(*kids[i], axis, position + (slots[i] - sizes[i]) * alignment, sizes[i]);
        position += slots[i] + spacing_;
    }
}

}  // namespace engine::ui
