#pragma once

#include <glm/vec3.hpp>

namespace Lumo {

// One pan (x), tilt (y) and zoom (z) of the camera picture. x and y are fractions of the frame
// from its centre in the displayed picture (positive x right, positive y down); z = 1 is the whole
// frame, 2 half its width and height. Invariant after every change: z in [1, 4] and x, y in
// [-(0.5 - 0.5 / z), 0.5 - 0.5 / z], so the viewport never leaves the frame. Main thread.
class FrameViewportAdjustment {
public:
    virtual ~FrameViewportAdjustment() = default;

    // Clamp, store, OnValueSet.
    void SetValue(glm::vec3 v);
    // Clamp and store without OnValueSet.
    void InitValue(glm::vec3 v);
    // Clamp(value + delta), store, OnValueSet.
    void AdjustValue(glm::vec3 delta);
    glm::vec3 GetValue() const { return value; }
    static glm::vec3 ClampValue(glm::vec3 v);

    virtual void ResetValue() = 0;
    virtual void OnValueSet() = 0;

protected:
    glm::vec3 value{0.0f, 0.0f, 1.0f};
};

}  // namespace Lumo
