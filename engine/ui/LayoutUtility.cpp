/*
 * Answers what size an element wants by asking its sources in a fixed order and stopping at the
 * first that has an answer. Disabled layout components are passed over as if absent, and preferred
 * sizes build on the minimum. LayoutChildren picks the children that a group arranges.
 */
#include "engine/ui/LayoutUtility.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace engine::ui {

namespace {
const LayoutElement* ElementOf(const RectTransform& rect) {
    const auto* element = rect.GetComponent<LayoutElement>();
    return element && element->enabled() ? element : nullptr;
}
const LayoutGroup* GroupOf(const RectTransform& rect) {
    const auto* group = rect.GetComponent<LayoutGroup>();
    return group && group->enabled() ? group : nullptr;
}
}  // namespace

float LayoutUtility::GetMinSize(const RectTransform& rect, int axis) {
    if (const auto* element = ElementOf(rect)) {
        const float value = axis == 0 ? element->minWidth() : element->minHeight();
        // A negative value falls through to the group; 0 is an answer and stops here.
        if (value >= 0.0f) return value;
    }
    if (const auto* group = GroupOf(rect)) return group->CalculateMinSize(axis);
    return 0.0f;
}

float LayoutUtility::GetPreferredSize(const RectTransform& rect, int axis) {
    const float min = GetMinSize(rect, axis);
    if (const auto* element = ElementOf(rect)) {
        const float value = axis == 0 ? element->preferredWidth() : element->preferredHeight();
        // With a minimum of 50 and a set preference of 30, the result is 50.
        if (value >= 0.0f) return std::max(min, value);
    }
    // A group's answer is final, so graphics on the same element, such as a background, don't
    // affect its size.
    if (const auto* group = GroupOf(rect)) return std::max(min, group->CalculatePreferredSize(axis));
    float content = 0.0f;
    // Graphics share one rectangle, so the largest counts, not the sum: widths of 80 and 120 ask
    // for 120.
    for (const Graphic* graphic : rect.gameObject().GetComponents<Graphic>()) {
        if (graphic->enabled()) content = std::max(content, graphic->preferredSize()[axis]);
    }
    return std::max(min, content);
}

float LayoutUtility::GetFlexibleSize(const RectTransform& rect, int axis) {
    if (const auto* element = ElementOf(rect)) {
        const float value = axis == 0 ? element->flexibleWidth() : element->flexibleHeight();
        if (value >= 0.0f) return value;
    }
    return 0.0f;
}

std::vector<RectTransform*> LayoutUtility::LayoutChildren(const RectTransform& parent) {
    std::vector<RectTransform*> out;
    for (Transform* child : parent.transform().children()) {
        GameObject& object = child->gameObject();
        if (!object.activeInHierarchy()) continue;
        auto* rect = object.GetComponent<RectTransform>();
        if (!rect) continue;
        // ignoreLayout works only while its LayoutElement is enabled; disabling that component
        // brings the child back into the layout.
        if (const auto* element = ElementOf(*rect); element && element->ignoreLayout()) continue;
        out.push_back(rect);
    }
    return out;
}

}  // namespace engine::ui
