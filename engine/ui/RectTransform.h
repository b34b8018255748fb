#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Rect.h"

#include <glm/glm.hpp>

#include <array>

namespace engine {
class GameObject;
}

namespace engine::ui {

// The layout rectangle of a UI element, relative to its parent's rectangle: anchors (fractions of
// the parent's size), a pivot (fraction of its own size), a size beyond the anchors' span
// (`sizeDelta`) and the pivot's offset from the anchor point (`anchoredPosition`), in canvas units
// with y up. It drives the x and y of its object's local position (the pivot's place in the
// parent's local space, measured from the parent's pivot); rotation, scale and z stay the
// Transform's. Setters re-place this element and the elements below it at once; layout groups and
// fitters apply in UiSystem::UpdateLayout. Main-thread type.
class RectTransform final : public Component {
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Edge { Left, Right, Top, Bottom };

    // The object's rectangle transform, added when it has none.
    static RectTransform& Of(GameObject& object);

    const glm::vec2& anchorMin() const { return anchorMin_; }
    void SetAnchorMin(glm::vec2 value);
    const glm::vec2& anchorMax() const { return anchorMax_; }
    void SetAnchorMax(glm::vec2 value);
    const glm::vec2& pivot() const { return pivot_; }
    void SetPivot(glm::vec2 value);
    const glm::vec2& sizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(glm::vec2 value);
    const glm::vec2& anchoredPosition() const { return anchoredPosition_; }
    void SetAnchoredPosition(glm::vec2 value);
    // Lower-left and upper-right corners relative to the anchor corners.
    glm::vec2 offsetMin() const;
    void SetOffsetMin(glm::vec2 value);
    glm::vec2 offsetMax() const;
    void SetOffsetMax(glm::vec2 value);

    // In local space, relative to the pivot.
    Rect rect() const;
    // Size of the parent's rectangle (zero when the parent is not a UI element).
    glm::vec2 parentRectSize() const;
    RectTransform* parentRect() const;

    // Sets the size along one axis by changing sizeDelta, anchors unchanged.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors to one edge of the parent, `inset` from it, with the given size along that axis.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    // Axis-aligned bounds in the root canvas's space: canvas units from its lower-left corner, y up
    // (this element's own local rectangle when it is under no canvas).
    Rect canvasRect() const;
    // Corners in world space: lower-left, upper-left, upper-right, lower-right.
    std::array<glm::vec3, 4> GetWorldCorners() const;
    // A world point in this element's local space (the pivot at the origin). For screen-space
    // canvases world units are target pixels from the bottom-left, so a screen point (as
    // engine::Pointer gives it) converts with {x, y, 0}.
    glm::vec2 WorldToLocal(const glm::vec3& world) const;
    glm::vec2 ScreenPointToLocal(glm::vec2 screenPoint) const { return WorldToLocal({screenPoint.x, screenPoint.y, 0.0f}); }
    bool RectangleContainsScreenPoint(glm::vec2 screenPoint) const { return rect().Contains(ScreenPointToLocal(screenPoint)); }

    // Re-places this element and its descendants from the current rectangles.
    void Apply();

    void OnCreated() override { Apply(); }

private:
    void ApplySelf();

    glm::vec2 anchorMin_{0.5f};
    glm::vec2 anchorMax_{0.5f};
    glm::vec2 pivot_{0.5f};
    glm::vec2 sizeDelta_{100.0f};
    glm::vec2 anchoredPosition_{0.0f};
};

}  // namespace engine::ui
