#include "bodytracking/frames/FrameViewport.h"

#include <cmath>

namespace Lumo {

FrameViewport::FrameViewport(std::vector<std::shared_ptr<FrameViewportAdjustment>> adjustments)
    : adjustments(std::move(adjustments)) {}

void FrameViewport::AddAdjustment(std::shared_ptr<FrameViewportAdjustment> adjustment) {
    adjustments.push_back(std::move(adjustment));
}

cv::Rect FrameViewport::ViewportInFrame(int frameWidth, int frameHeight, bool mirrored, bool inverted) const {
    // Every adjustment is a uniform scale z with a translation t (frame fractions); the
    // composition M = A_n ... A_1 stays one: u -> s u + (tx, ty).
    float s = 1.0f, tx = 0.0f, ty = 0.0f;
    for (const auto& adjustment : adjustments) {
        if (!adjustment) continue;
        const glm::vec3 v = adjustment->GetValue();
        const float ax = 0.5f - (v.x + 0.5f) * v.z;
        const float ay = 0.5f - (v.y + 0.5f) * v.z;
        s = v.z * s;
        tx = v.z * tx + ax;
        ty = v.z * ty + ay;
    }
    // Corners of the viewport: the inverse of M at (0, 0) and (1, 1).
    const float p0x = -tx / s, p0y = -ty / s;
    const float p1x = (1.0f - tx) / s, p1y = (1.0f - ty) / s;
    const float w = static_cast<float>(frameWidth), h = static_cast<float>(frameHeight);
    const float x0 = w * p0x, x1 = w * p1x, y0 = h * p0y, y1 = h * p1y;
    // Halves to the even neighbour (the default rounding mode).
    auto round = [](float f) { return static_cast<int>(std::nearbyint(f)); };
    const int xMin = mirrored ? round(w - x1) : round(x0);
    const int xMax = mirrored ? round(w - x0) : round(x1);
    const int yMin = inverted ? round(h - y1) : round(y0);
    const int yMax = inverted ? round(h - y0) : round(y1);
    return {xMin, yMin, xMax - xMin, yMax - yMin};
}

}  // namespace Lumo
