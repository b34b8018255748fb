#include "engine/render/Clipboard.h"

#include "engine/base/Log.h"

#include <SDL2/SDL.h>

namespace engine {
namespace {

// What this process copied last, for when no window system clipboard is reachable.
std::string& ProcessText() {
    static std::string text;
    return text;
}

}  // namespace

bool Clipboard::SetText(const std::string& text) {
    ProcessText() = text;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return true;
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        LogWarning(std::string("Clipboard: the window system refused the text: ") + SDL_GetError());
        return false;
    }
    return true;
}

std::string Clipboard::Text() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return ProcessText();
    char* text = SDL_GetClipboardText();
    if (!text) return ProcessText();
    std::string copy(text);
    SDL_free(text);
    return copy;
}

}  // namespace engine
