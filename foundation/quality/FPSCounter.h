#pragma once

#include "engine/core/Component.h"
#include "engine/reactive/ReactiveProperty.h"

// A frame-rate meter: after `timeToSkip` seconds of warm-up it publishes, every `updateInterval`
// seconds, the mean of time scale / frame duration over the interval's frames, clamped to 0..300.
// Frames of zero duration (a paused clock) are not counted.
class FPSCounter : public engine::Component {
public:
    float timeToSkip = 1.0f;
    float updateInterval = 0.3f;
    float remainingTimeToSkip = 0.0f;
    float totalTimeInInterval = 0.0f;
    int numberOfframesInInterval = 0;
    float remainingTimeInInterval = 0.0f;

    const engine::ReactiveProperty<float>& fps() const { return fps_; }

    void OnStarted() override;
    void OnFrame() override;

private:
    engine::ReactiveProperty<float> fps_{0.0f};
    bool logged_ = false;
};
