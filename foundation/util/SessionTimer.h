#pragma once

#include "engine/core/Component.h"

// Play-session stopwatch in scaled game time; it holds while the app is paused.
class SessionTimer : public engine::Component {
public:
    void StartTimer() { isRunning = true; }
    void StopTimer() { isRunning = false; }
    void Reset() { timeElapsed = 0.0f; }

    void OnFrame() override;
    void OnAppPauseChanged(bool isPaused) override { shouldCountTime = !isPaused; }

    float timeElapsed = 0.0f;
    bool isRunning = false;
    bool shouldCountTime = true;
};
