/*
 * Holds the screen settings as file-level state shared between the app and the render system.
 * Sleep changes reach SDL at once when its video is running, while a resolution change waits in
 * gRequest until it is taken.
 */
#include "engine/render/Screen.h"

#include <SDL.h>

namespace engine {
namespace {
int gSleepTimeout = Screen::kSystemSetting;
Screen::Resolution gResolution;
std::optional<Screen::ResolutionRequest> gRequest;
}  // namespace

int Screen::sleepTimeout() { return gSleepTimeout; }

void Screen::SetSleepTimeout(int timeout) {
    // Stored before the SDL check, so sleepTimeout() reports the value even when it could not be
    // applied.
    gSleepTimeout = timeout;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;  // applied when a window exists; headless has none
    if (timeout == kNeverSleep) {
        SDL_DisableScreenSaver();
    } else {
        SDL_EnableScreenSaver();
    }
}

Screen::Resolution Screen::currentResolution() { return gResolution; }

bool Screen::SetResolution(int width, int height, bool fullScreen) {
    if (width < 1 || height < 1) return false;
    // A newer request replaces one not yet taken.
    gRequest = ResolutionRequest{width, height, fullScreen};
    return true;
}

std::optional<Screen::ResolutionRequest> Screen::TakeResolutionRequest() {
    std::optional<ResolutionRequest> request = gRequest;
    gRequest.reset();
    return request;
}

void Screen::SetCurrentResolution(Resolution resolution) { gResolution = resolution; }

}  // namespace engine
