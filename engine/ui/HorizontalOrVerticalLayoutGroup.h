#pragma once

#include "engine/ui/LayoutGroup.h"

namespace engine::ui {

// Children in a row (horizontal) or a column (vertical), `spacing` apart, inside the padding.
// Along each axis a child keeps its own size unless the group controls it (then it gets its
// preferred size, plus a share of the spare room by flexible size, every child counting as 1 when
// `childForceExpand` is set). Across the main axis a controlled child fills the room when forced
// to expand, else takes its preferred size; the block is placed by the child alignment.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing() const { return spacing_; }
    void SetSpacing(float value) { spacing_ = value; }
    bool childForceExpandWidth() const { return childForceExpandWidth_; }
    void SetChildForceExpandWidth(bool value) { childForceExpandWidth_ = value; }
    bool childForceExpandHeight() const { return childForceExpandHeight_; }
    void SetChildForceExpandHeight(bool value) { childForceExpandHeight_ = value; }
    bool childControlWidth() const { return childControlWidth_; }
    void SetChildControlWidth(bool value) { childControlWidth_ = value; }
    bool childControlHeight() const { return childControlHeight_; }
    void SetChildControlHeight(bool value) { childControlHeight_ = value; }

    float CalculateMinSize(int axis) const override { return CalculateSize(axis, false); }
    float CalculatePreferredSize(int axis) const override { return CalculateSize(axis, true); }
    void SetLayout() override;

protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}

private:
    float CalculateSize(int axis, bool preferred) const;
    float ChildSize(const RectTransform& child, int axis, bool preferred) const;
    bool Controls(int axis) const { return axis == 0 ? childControlWidth_ : childControlHeight_; }
    bool Expands(int axis) const { return axis == 0 ? childForceExpandWidth_ : childForceExpandHeight_; }
    void SetAlongAxis(int axis);

    bool vertical_;
    float spacing_ = 0.0f;
    bool childForceExpandWidth_ = true;
    bool childForceExpandHeight_ = true;
    bool childControlWidth_ = false;
    bool childControlHeight_ = false;
};

}  // namespace engine::ui
