/*
 * Shifts a RawImage's UV window by a fraction of a texture computed afresh from elapsed time each
 * frame, keeping the window size measured at start. OnStarted must run first, because it records
 * that size and the offset restored at quit.
 */
#include "landing/gallery/OffsetScrolling.h"

#include "engine/time/Time.h"

#include <cmath>

namespace Fizzmoor::Common {

void OffsetScrolling::OnStarted() {
    if (!targetImage) return;
    const engine::ui::UiUvRect& uv = targetImage->uvRect();
    initialOffset = {uv.u0, uv.v0};
    size_ = {uv.u1 - uv.u0, uv.v1 - uv.v0};
}

void OffsetScrolling::OnFrame() { OffsetRolling(); }

void OffsetScrolling::OffsetRolling() {
    const double t = engine::Time::unscaledTime();
    // Subtracting the floor keeps the result from 0 up to 1 for negative speeds too: -0.25 becomes
    // 0.75.
    auto frac = [](double x) { return static_cast<float>(x - std::floor(x)); };
    SetOffset({frac(offsetSpeed.x * t), frac(offsetSpeed.y * t)});
}

void OffsetScrolling::OnAppQuitting() { SetOffset(initialOffset); }

void OffsetScrolling::SetOffset(glm::vec2 offset) {
    if (!targetImage) return;
    targetImage->SetUvRect({offset.x, offset.y, offset.x + size_.x, offset.y + size_.y});
}

}  // namespace Fizzmoor::Common
