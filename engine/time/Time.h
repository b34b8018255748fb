#pragma once

#include <cstdint>

namespace engine {

// Clock values of the running frame loop, read on the main thread. Scaled values stop at a
// time scale of 0; unscaled ones keep going. Inside a fixed step, time() and deltaTime()
// report the fixed-step clock, as game code written against either phase expects.
// With no frame loop running every value is 0 (the time scale 1).
class Time {
public:
    // Scaled game seconds since the loop started.
    static double time();
    // Scaled seconds of this frame (the fixed step inside a fixed step).
    static float deltaTime();
    static double unscaledTime();
    static float unscaledDeltaTime();
    // Real seconds since the loop started, read from its clock now.
    static double realtimeSinceStartup();
    // Scaled time of the latest fixed step.
    static double fixedTime();
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    // Frames started so far; the first frame is 1.
    static int64_t frameCount();
    static float timeScale();
    static void SetTimeScale(float scale);
    // Exponentially smoothed deltaTime.
    static float smoothDeltaTime();
    // Longest frame delta the loop accepts; a longer pause is clamped to it.
    static float maximumDeltaTime();
    static bool inFixedTimeStep();
};

// The values behind Time, owned by a frame loop.
struct TimeState {
    double time = 0.0;
    double unscaledTime = 0.0;
    double fixedTime = 0.0;
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    float smoothDeltaTime = 0.0f;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1.0f;
    float maximumDeltaTime = 1.0f / 3.0f;
    int64_t frameCount = 0;
    bool inFixedTimeStep = false;
};

}  // namespace engine
