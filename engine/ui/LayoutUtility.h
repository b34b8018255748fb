#pragma once

#include <vector>

namespace engine::ui {

class RectTransform;

// The sizes an element asks of a layout, per axis (0 horizontal, 1 vertical), in canvas units:
// a LayoutElement's set values first, else its layout group's, else the largest of its graphics'
// preferred sizes. Preferred is never below min.
class LayoutUtility {
public:
    static float GetMinSize(const RectTransform& rect, int axis);
    static float GetPreferredSize(const RectTransform& rect, int axis);
    static float GetFlexibleSize(const RectTransform& rect, int axis);
    static float GetPreferredWidth(const RectTransform& rect) { return GetPreferredSize(rect, 0); }
    static float GetPreferredHeight(const RectTransform& rect) { return GetPreferredSize(rect, 1); }

    // Active children with a rectangle that take part in layout, in child order.
    static std::vector<RectTransform*> LayoutChildren(const RectTransform& parent);
};

}  // namespace engine::ui
