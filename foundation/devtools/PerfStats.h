#pragma once

#include "engine/core/Component.h"

#include <functional>
#include <string>

// Frame-rate readout: the current rate and the average over the last `interval` seconds of
// unscaled time, shown as "FPS: {current,5:F1} {average,5:F1}" on its label.
class PerfStats : public engine::Component {
public:
    // The text widget to show the line on; none leaves it unshown.
    std::function<void(const std::string&)> label;
    float interval = 5.0f;
    float lastFpsAvg = 0.0f;
    float intervalStart = 0.0f;
    float intervalFrameCount = 0.0f;

    void OnStarted() override;
    void OnFrame() override;

    static std::string Format(float current, float average);
};
