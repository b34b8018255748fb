#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "engine/ui/IEventSystemHandler.h"

#include <glm/glm.hpp>

namespace engine::ui {

class RectTransform;

// A scroll view: dragging moves `content` (a direct child of `viewport`, which defaults to the
// scroll view's own rectangle) along the enabled axes, clamped so the content always covers the
// viewport; content smaller than the viewport on an axis does not move on it. Put a RectMask2D on
// the viewport to clip. Normalised positions are 0 at the left/bottom end and 1 at the right/top.
class ScrollRect : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    // Raised with the normalised position after every change, on the main thread.
    Event<glm::vec2> onValueChanged;

    RectTransform* content() const { return content_.get(); }
    void SetContent(RectTransform* rect);
    RectTransform* viewport() const;
    void SetViewport(RectTransform* rect);
    bool horizontal() const { return horizontal_; }
    void SetHorizontal(bool value) { horizontal_ = value; }
    bool vertical() const { return vertical_; }
    void SetVertical(bool value) { vertical_ = value; }

    glm::vec2 normalizedPosition() const;
    void SetNormalizedPosition(glm::vec2 value);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    void SetHorizontalNormalizedPosition(float value);
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetVerticalNormalizedPosition(float value);

    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;

private:
    struct Bounds {
        glm::vec2 viewMin{0.0f}, viewSize{0.0f}, contentMin{0.0f}, contentSize{0.0f};
    };
    bool GetBounds(Bounds& bounds) const;
    // Moves the content by `delta` (canvas units), clamped; raises onValueChanged when it moved.
    void MoveContent(glm::vec2 delta);

    Ref<RectTransform> content_;
    Ref<RectTransform> viewport_;
    bool horizontal_ = true;
    bool vertical_ = true;
};

}  // namespace engine::ui
