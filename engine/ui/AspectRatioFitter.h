#pragma once

#include "engine/core/Component.h"

namespace engine::ui {

// Keeps its element at `aspectRatio` (width / height) in the layout pass: one side follows the
// other, or the element fits inside (or covers) its parent, centred.
class AspectRatioFitter final : public Component {
public:
    enum class AspectMode { None, WidthControlsHeight, HeightControlsWidth, FitInParent, EnvelopeParent };

    AspectMode aspectMode() const { return aspectMode_; }
    void SetAspectMode(AspectMode mode) { aspectMode_ = mode; }
    float aspectRatio() const { return aspectRatio_; }
    void SetAspectRatio(float value) { aspectRatio_ = value; }

    void Apply();

private:
    AspectMode aspectMode_ = AspectMode::None;
    float aspectRatio_ = 1.0f;
};

}  // namespace engine::ui
