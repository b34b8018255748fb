#pragma once

#include <optional>

namespace engine {

// Screen settings the app may change. Main thread only.
class Screen {
public:
    struct Resolution {
        int width = 0;
        int height = 0;
        int refreshRate = 0;  // Hz; 0 when unknown
        bool operator==(const Resolution&) const = default;
    };
    struct ResolutionRequest {
        int width = 0;
        int height = 0;
        bool fullScreen = false;
    };

    static constexpr int kNeverSleep = -1;
    // The system's default: the screen may dim and sleep.
    static constexpr int kSystemSetting = -2;

    static int sleepTimeout();
    // kNeverSleep keeps the display awake (the screen saver is held off); other values give it back.
    static void SetSleepTimeout(int timeout);

    // The display's current mode (the window's size offscreen); zero until a render system runs.
    static Resolution currentResolution();
    // Asks for a window of that size, full screen or not; the render system applies it at the start
    // of the next frame. Sizes below 1 are refused (false, nothing asked).
    static bool SetResolution(int width, int height, bool fullScreen);

    // For the render system: the last request not yet applied, taken once; and the mode it reports.
    static std::optional<ResolutionRequest> TakeResolutionRequest();
    static void SetCurrentResolution(Resolution resolution);
};

}  // namespace engine
