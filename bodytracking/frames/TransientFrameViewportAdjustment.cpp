/*
 * Starts at and resets to the whole frame, through SetValue and an empty OnValueSet.
 */
#include "bodytracking/frames/TransientFrameViewportAdjustment.h"

namespace Lumo {

TransientFrameViewportAdjustment::TransientFrameViewportAdjustment() { ResetValue(); }

void TransientFrameViewportAdjustment::ResetValue() { SetValue({0.0f, 0.0f, 1.0f}); }

}  // namespace Lumo
