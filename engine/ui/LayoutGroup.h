#pragma once

#include "engine/core/Component.h"

#include <vector>

namespace engine::ui {

class RectTransform;

struct RectOffset {
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
    float horizontal() const { return left + right; }
    float vertical() const { return top + bottom; }
};

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

// Places and sizes the children of its element (anchoring them to its top-left corner) in the
// layout pass, UiSystem::UpdateLayout. Children that are inactive or ignore layout are left alone.
class LayoutGroup : public Component {
public:
    const RectOffset& padding() const { return padding_; }
    void SetPadding(const RectOffset& value) { padding_ = value; }
    TextAnchor childAlignment() const { return childAlignment_; }
    void SetChildAlignment(TextAnchor value) { childAlignment_ = value; }

    // What the group asks for along `axis` (0 horizontal, 1 vertical).
    virtual float CalculateMinSize(int axis) const = 0;
    virtual float CalculatePreferredSize(int axis) const = 0;
    // Places the children inside the element's current rectangle.
    virtual void SetLayout() = 0;

protected:
    RectTransform& rectTransform() const;
    std::vector<RectTransform*> children() const;
    // Alignment of the group's content along an axis: 0 start (left/top), 0.5 middle, 1 end.
    float AlignmentOnAxis(int axis) const;
    // Puts a child at `position` from the element's left (axis 0) or top (axis 1) edge with `size`.
    static void SetChildAlongAxis(RectTransform& child, int axis, float position, float size);

private:
    RectOffset padding_;
    TextAnchor childAlignment_ = TextAnchor::UpperLeft;
};

}  // namespace engine::ui
