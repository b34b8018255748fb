/*
 * Brings up SDL video with an OpenGL context, then turns SDL events into engine input and
 * application state. The constructor first settles whether the run is offscreen, because the video
 * driver has to be chosen before SDL starts, and many later calls branch on that result. The
 * drawable size is shared state: event pumping and resizing both update it, and pointer positions
 * are flipped with it so that y grows upwards. Teardown runs in the reverse order of creation.
 */
#include "engine/render/Window.h"

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/render/GlFunctions.h"
#include "engine/render/SdlKeyMap.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <cstdlib>
#include <stdexcept>

namespace engine {
namespace {

// An empty variable counts as unset, so DISPLAY="" alone still leads to an offscreen run.
bool DisplayPresent() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// Mesa's driver libraries stay loaded for the life of the process: unloading them when the
// context goes would drop their static caches' owners (reported as leaks by LeakSanitizer) and
// a later context would load and initialise them all over again. Only already-loaded ones are
// pinned.
void PinDriverLibraries() {
    const char* libraries[] = {"libEGL_mesa.so.0", "libGLX_mesa.so.0", "libglapi.so.0", "libgallium_dri.so",
                               "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "swrast_dri.so", "libLLVM-15.so.1"};
    for (const char* library : libraries) {
        // RTLD_NOLOAD gives null for a library that is not loaded yet. RTLD_NODELETE outlasts the
        // dlclose, which only gives back the reference taken here.
        if (void* handle = dlopen(library, RTLD_NOW | RTLD_NODELETE | RTLD_NOLOAD)) dlclose(handle);
    }
}

SDL_Window* CreateGlWindow(const WindowSettings& settings, bool headless, bool gles) {
    // GL attributes are global to SDL and take effect at window creation, so the values of an
    // earlier attempt are cleared and the new ones set before SDL_CreateWindow. A null result
    // means failure and is left to the caller.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | (headless ? SDL_WINDOW_HIDDEN : SDL_WINDOW_RESIZABLE);
    return SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, settings.width,
                            settings.height, flags);
}

}  // namespace

Window::Window(WindowSettings settings) : settings_(std::move(settings)) {
    headless_ = settings_.headless || !DisplayPresent();
    if (headless_) {
        // The hint is read when the video subsystem starts, so it must come first. Override
        // priority makes it win over SDL_VIDEODRIVER in the environment.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        driverHinted_ = true;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        throw std::runtime_error(std::string("Window: SDL video failed to start: ") + SDL_GetError());
    }
    // SDL_VIDEODRIVER=offscreen in the environment makes any run headless.
    if (const char* driver = SDL_GetCurrentVideoDriver(); driver && std::string(driver) == "offscreen") headless_ = true;
    // Desktop core is tried first, ES second. Each attempt needs its own window because the
    // attributes are fixed when a window is created, so a window without a context is destroyed
    // before the next round.
    for (bool gles : {false, true}) {
        window_ = CreateGlWindow(settings_, headless_, gles);
        if (!window_) continue;
        context_ = SDL_GL_CreateContext(window_);
        if (context_) {
            gles_ = gles;
            break;
        }
        LogWarning(std::string("Window: no OpenGL ") + (gles ? "ES 3.0" : "3.3 core") + " context: " + SDL_GetError());
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (!context_) {
        // The message is copied before the cleanup calls, which may replace SDL's error text. The
        // cleanup is done here because a constructor that throws does not run the destructor.
        std::string error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (driverHinted_) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        throw std::runtime_error("Window: cannot create an OpenGL context: " + error);
    }
    PinDriverLibraries();
    // Joysticks are optional: a failure is not an error, and the flag tells the destructor whether
    // there is a subsystem to shut down.
    if (!headless_ && SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0) joystickReady_ = true;
    SDL_GL_MakeCurrent(window_, context_);
    if (!headless_) SDL_GL_SetSwapInterval(settings_.vsync ? 1 : 0);
    SDL_GL_GetDrawableSize(window_, &width_, &height_);
    // Falls back to the requested size, so width and height do not start at zero when the driver
    // reports no drawable.
    if (width_ <= 0 || height_ <= 0) {
        width_ = settings_.width;
        height_ = settings_.height;
    }
    // Needs the context made current above. A string the driver does not give shows as "?", and
    // without the function the description stays empty.
    auto getString = reinterpret_cast<PFNGLGETSTRINGPROC>(SDL_GL_GetProcAddress("glGetString"));
    if (getString) {
        auto text = [&](GLenum name) {
            const GLubyte* value = getString(name);
            return value ? std::string(reinterpret_cast<const char*>(value)) : std::string("?");
        };
        // An ES version string already starts with "OpenGL ES".
        description_ = std::string(gles_ ? "" : "OpenGL ") + text(GL_VERSION) + ", " + text(GL_RENDERER);
    }
    LogInfo("Window: " + std::to_string(width_) + "x" + std::to_string(height_) + (headless_ ? " offscreen, " : ", ") +
            description_);
}

Window::~Window() {
    // Handles are closed while their subsystem still runs, and the context goes before the window
    // it was made for.
    for (void* joystick : joysticks_) SDL_JoystickClose(static_cast<SDL_Joystick*>(joystick));
    if (joystickReady_) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (driverHinted_) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
}

int Window::AddEventObserver(EventObserver observer) {
    // Ids count up from 1 and are not reused after removal, so removing an old id cannot hit a
    // newer observer.
    int id = nextObserverId_++;
    observers_.emplace_back(id, std::move(observer));
    return id;
}

void Window::RemoveEventObserver(int id) {
    std::erase_if(observers_, [id](const auto& entry) { return entry.first == id; });
}

bool Window::PumpEvents(Engine& engine) {
    bool resized = false;
    Pointer& pointer = engine.input().pointer();
    // SDL counts y from the top edge, the pointer from the bottom: with a height of 720, y 700
    // becomes 20.
    auto toScreen = [&](float x, float y) { return glm::vec2(x, static_cast<float>(height_) - y); };
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // An observer must not add or remove observers from inside its call, as that would change
        // the vector being walked.
        for (const auto& [id, observer] : observers_) observer(event);
        switch (event.type) {
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // Auto-repeat is dropped, so a held key feeds one press and one release.
                if (event.key.repeat) break;
                KeyCode key = SdlKeyMap::FromSdl(event.key.keysym.sym);
                if (key != KeyCode::None) engine.input().Feed({key, event.type == SDL_KEYDOWN});
                break;
            }
            case SDL_TEXTINPUT: engine.input().FeedText(event.text.text); break;
            case SDL_JOYDEVICEADDED:
                // SDL sends button events only for opened joysticks. The handle is kept so the
                // destructor can close it.
                if (SDL_Joystick* joystick = SDL_JoystickOpen(event.jdevice.which)) joysticks_.push_back(joystick);
                break;
            case SDL_JOYBUTTONDOWN:
            case SDL_JOYBUTTONUP:
                // Button 0 of every opened joystick feeds the same key.
                if (event.jbutton.button == 0) engine.input().Feed({KeyCode::JoystickButton0, event.type == SDL_JOYBUTTONDOWN});
                break;
            case SDL_MOUSEMOTION:
                // SDL also reports touches as mouse events. The finger cases below handle them, so
                // letting these through would feed each touch twice.
                if (event.motion.which == SDL_TOUCH_MOUSEID) break;
                pointer.Feed({PointerEvent::Type::Move, toScreen(event.motion.x, event.motion.y)});
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
                pointer.Feed({event.type == SDL_MOUSEBUTTONDOWN ? PointerEvent::Type::Down : PointerEvent::Type::Up,
                              toScreen(event.button.x, event.button.y)});
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // Touch coordinates are 0..1 of the window.
                const glm::vec2 at = toScreen(event.tfinger.x * width_, event.tfinger.y * height_);
                // The first finger down owns the pointer until it lifts. A second finger fails
                // both tests and is ignored, and if it stays down after the first lifts, its
                // motion is still ignored until a new touch begins.
                if (event.type == SDL_FINGERDOWN && !touchActive_) {
                    touchActive_ = true;
                    touchFinger_ = event.tfinger.fingerId;
                    pointer.Feed({PointerEvent::Type::Down, at});
                } else if (touchActive_ && event.tfinger.fingerId == touchFinger_) {
                    const bool up = event.type == SDL_FINGERUP;
                    if (up) touchActive_ = false;
                    pointer.Feed({up ? PointerEvent::Type::Up : PointerEvent::Type::Move, at});
                }
                break;
            }
            case SDL_WINDOWEVENT:
                switch (event.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_GAINED: engine.SetAppFocus(true); break;
                    case SDL_WINDOWEVENT_FOCUS_LOST: engine.SetAppFocus(false); break;
                    case SDL_WINDOWEVENT_MINIMIZED: engine.SetAppPaused(true); break;
                    case SDL_WINDOWEVENT_RESTORED: engine.SetAppPaused(false); break;
                    case SDL_WINDOWEVENT_CLOSE: engine.RequestQuit(); break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED: {
                        int w = 0, h = 0;
                        SDL_GL_GetDrawableSize(window_, &w, &h);
                        // A zero size is skipped so the last usable size stays, and an event that
                        // repeats the known size does not count as a resize.
                        if (w > 0 && h > 0 && (w != width_ || h != height_)) {
                            width_ = w;
                            height_ = h;
                            resized = true;
                        }
                        break;
                    }
                    default: break;
                }
                break;
            case SDL_QUIT: engine.RequestQuit(); break;
            default: break;
        }
    }
    return resized;
}

float Window::dpi() const {
    float diagonal = 0.0f;
    // Any non-zero result from SDL means the display's DPI is unknown, which is reported as 0.
    if (headless_ || SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window_), &diagonal, nullptr, nullptr) != 0) return 0.0f;
    return diagonal;
}

void Window::SwapBuffers() { SDL_GL_SwapWindow(window_); }

bool Window::SetSwapInterval(int interval) {
    if (headless_) return true;
    if (SDL_GL_SetSwapInterval(interval) != 0) {
        LogWarning("Window: the driver refuses a swap interval of " + std::to_string(interval) + ": " + SDL_GetError());
        return false;
    }
    return true;
}

bool Window::Resize(int width, int height, bool fullScreen) {
    if (!headless_) {
        if (fullScreen) {
            SDL_DisplayMode mode{};
            mode.w = width;
            mode.h = height;
            // The mode is set first because full screen uses the window's display mode; if it is
            // refused, the switch is not tried. Format and refresh rate stay zero, leaving them to
            // SDL.
            if (SDL_SetWindowDisplayMode(window_, &mode) != 0 || SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) != 0) {
                LogWarning("Window: cannot go full screen at " + std::to_string(width) + "x" + std::to_string(height) + ": " +
                           SDL_GetError());
            }
        } else {
            // Full screen is left first, so that the size applies to a plain window.
            if (SDL_SetWindowFullscreen(window_, 0) != 0) LogWarning(std::string("Window: cannot leave full screen: ") + SDL_GetError());
            SDL_SetWindowSize(window_, width, height);
        }
    } else {
        SDL_SetWindowSize(window_, width, height);
    }
    int w = 0, h = 0;
    // The size is read back rather than assumed, so after a refused mode the result still tells
    // whether the drawable really changed.
    SDL_GL_GetDrawableSize(window_, &w, &h);
    // The offscreen surface may report no drawable size of its own: it is the asked size.
    if (headless_ && (w <= 0 || h <= 0)) {
        w = width;
        h = height;
    }
    // Once the new size is stored, a later size event carrying the same numbers makes PumpEvents
    // report nothing.
    if (w <= 0 || h <= 0 || (w == width_ && h == height_)) return false;
    width_ = w;
    height_ = h;
    LogInfo("Window: resized to " + std::to_string(width_) + "x" + std::to_string(height_) + (fullScreen && !headless_ ? ", full screen" : ""));
    return true;
}

namespace {
// Reads the mode in force now, which in full screen can be the one Resize switched to. On failure
// all fields are zero, and so are the display getters.
SDL_DisplayMode DesktopMode(SDL_Window* window) {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) mode = SDL_DisplayMode{};
    return mode;
}
}  // namespace

int Window::displayWidth() const { return headless_ ? width_ : DesktopMode(window_).w; }
int Window::displayHeight() const { return headless_ ? height_ : DesktopMode(window_).h; }
int Window::displayRefreshRate() const { return headless_ ? 60 : DesktopMode(window_).refresh_rate; }

}  // namespace engine
