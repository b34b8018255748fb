/*
 * Smooths a value by first smoothing its speed, then using that speed to choose how strongly the
 * value itself is smoothed.
 */
#include "bodytracking/detection/OneEuroFilter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Lumo {

// The weight of the new sample: 1 Hz at a period of 1/30 s gives about 0.17.
float OneEuroFilter::Alpha(float cutoff, double period) {
    const double tau = 1.0 / (2.0 * std::numbers::pi * std::max(cutoff, 1e-6f));
    return static_cast<float>(1.0 / (1.0 + tau / period));
}

float OneEuroFilter::Apply(double time, float value, float valueScale) {
    if (!std::isfinite(value)) return started_ ? value_ : value;
    if (!started_) {
        started_ = true;
        lastTime_ = time;
        lastRaw_ = value_ = value;
        speed_ = 0;
        return value;
    }
    const double period = time - lastTime_;
    // Written as a negation so that a NaN period is caught too.
    if (!(period > 0)) return value_;
    lastTime_ = time;
    const float speed = static_cast<float>((value - lastRaw_) * valueScale / period);
    lastRaw_ = value;
    speed_ += Alpha(derivativeCutoff, period) * (speed - speed_);
    const float cutoff = minCutoff + beta * std::abs(speed_);
    value_ += Alpha(cutoff, period) * (value - value_);
    return value_;
}

}  // namespace Lumo
