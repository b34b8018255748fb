#include "engine/render/Screen.h"

#include <SDL.h>

namespace engine {
namespace {
int gSleepTimeout = Screen::kSystemSetting;
}

int Screen::sleepTimeout() { return gSleepTimeout; }

void Screen::SetSleepTimeout(int timeout) {
    gSleepTimeout = timeout;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;  // applied when a window exists; headless has none
    if (timeout == kNeverSleep) {
        SDL_DisableScreenSaver();
    } else {
        SDL_EnableScreenSaver();
    }
}

}  // namespace engine
