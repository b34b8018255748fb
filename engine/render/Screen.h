#pragma once

namespace engine {

// Screen settings the app may change. Main thread only.
class Screen {
public:
    static constexpr int kNeverSleep = -1;
    // The system's default: the screen may dim and sleep.
    static constexpr int kSystemSetting = -2;

    static int sleepTimeout();
    // kNeverSleep keeps the display awake (the screen saver is held off); other values give it back.
    static void SetSleepTimeout(int timeout);
};

}  // namespace engine
