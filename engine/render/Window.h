#pragma once

#include <functional>
#include <string>
#include <vector>

struct SDL_Window;
union SDL_Event;

namespace engine {

class Engine;

struct WindowSettings {
    std::string title = "Jolly Hop";
    int width = 1280;
    int height = 720;
    // Offscreen (SDL's offscreen driver, EGL with Mesa's software rasteriser). Also chosen when
    // neither DISPLAY nor WAYLAND_DISPLAY is set.
    bool headless = false;
    bool vsync = true;
};

// The SDL window with its OpenGL context (3.3 core; OpenGL ES 3.0 when the driver offers no core
// context), the same code path for a window and offscreen. Made by the render system, never at
// start-up by itself. Main thread.
class Window {
public:
    // Throws std::runtime_error when SDL video, the window or a GL context cannot be had.
    explicit Window(WindowSettings settings);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    bool headless() const { return headless_; }
    // Diagonal dots per inch of the window's display; 0 when unknown (offscreen).
    float dpi() const;
    bool isGles() const { return gles_; }
    // "OpenGL 4.5 (Core Profile) Mesa 22.3.6, llvmpipe (...)" or "OpenGL ES 3.2 Mesa ...".
    const std::string& description() const { return description_; }

    // Drains SDL's events: keys and the pointer into the engine's input, focus and minimise into
    // SetAppFocus/SetAppPaused, window close into RequestQuit. True when the window size changed.
    bool PumpEvents(Engine& engine);
    void SwapBuffers();

    // Vertical sync as a swap interval (0 off, n: one frame per n refreshes). Offscreen nothing
    // waits for a display: always true there. False (logged) when the driver refuses it.
    bool SetSwapInterval(int interval);
    // Resizes the window; full screen switches the display to that mode (windowed: a plain window of
    // that size). Offscreen the surface is resized. True when the drawable size changed.
    bool Resize(int width, int height, bool fullScreen);
    // The display's current mode; offscreen the window's size at 60 Hz.
    int displayWidth() const;
    int displayHeight() const;
    int displayRefreshRate() const;

    // For SDL-based kits drawn over the game (the debug panel): every event, before the engine's
    // own handling, and the native handles. Main thread.
    using EventObserver = std::function<void(const SDL_Event& event)>;
    int AddEventObserver(EventObserver observer);
    void RemoveEventObserver(int id);
    SDL_Window* sdlWindow() const { return window_; }
    void* glContext() const { return context_; }

private:
    WindowSettings settings_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    bool headless_ = false;
    bool gles_ = false;
    std::string description_;
    long long touchFinger_ = 0;  // the finger acting as the primary pointer
    bool touchActive_ = false;
    bool joystickReady_ = false;
    bool driverHinted_ = false;  // we chose the offscreen driver
    std::vector<void*> joysticks_;  // SDL_Joystick handles, opened as devices arrive
    std::vector<std::pair<int, EventObserver>> observers_;
    int nextObserverId_ = 1;
};

}  // namespace engine
