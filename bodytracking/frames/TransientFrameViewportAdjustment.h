#pragma once

#include "bodytracking/frames/FrameViewportAdjustment.h"

namespace Lumo {

// An adjustment kept in memory only; starts at (0, 0, 1).
class TransientFrameViewportAdjustment : public FrameViewportAdjustment {
public:
    TransientFrameViewportAdjustment();
    // SetValue(0, 0, 1).
    void ResetValue() override;
    void OnValueSet() override {}
};

}  // namespace Lumo
