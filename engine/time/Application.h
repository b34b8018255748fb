#pragma once

namespace engine {

// The frame rate the app's main loop aims at. The loop reads it every frame; with vertical sync
// on (QualitySettings::vSyncCount() > 0) the display paces a window instead. Main thread.
class Application {
public:
    static constexpr int kDefaultFrameRate = 60;

    // -1: the platform's default (kDefaultFrameRate).
    static int targetFrameRate();
    // Zero or negative: back to the default.
    static void SetTargetFrameRate(int framesPerSecond);
    // The frame time the loop aims at, in seconds.
    static double TargetFrameSeconds();
};

}  // namespace engine
