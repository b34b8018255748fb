#pragma once

#include "engine/core/Component.h"

namespace Lumo {

// Fits its UI rectangle into the parent's, late in every frame: the rectangle's bounding box as
// turned by its rotation is scaled to cover the parent (Expand), to fit inside it (Shrink), or to
// its width or height. Once fitted the scale is 1 and nothing changes.
class AutoFit : public engine::Component {
public:
    enum class FitMode { Expand = 0, Shrink = 1, FitWidth = 2, FitHeight = 3 };

    FitMode _fitMode = FitMode::Expand;

    void OnLateFrame() override;
    // The factor the rectangle's offsets are multiplied by this frame; 1 when there is nothing to do.
    float Fit();
};

}  // namespace Lumo
