/*
 * Translates an SDL key symbol in two stages: letters, digits and F1 to F12 by their distance from
 * the start of their range, then single keys through a switch. The function keeps no state.
 */
#include "engine/render/SdlKeyMap.h"

#include <SDL2/SDL_keycode.h>

namespace engine {

KeyCode SdlKeyMap::FromSdl(int32_t sdlKey) {
    // The offset carries over, so KeyCode must list its letters, digits and function keys without
    // gaps and in SDL's order. SDLK_c is 2 past SDLK_a and gives KeyCode::A + 2.
    if (sdlKey >= SDLK_a && sdlKey <= SDLK_z) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (sdlKey - SDLK_a));
    }
    if (sdlKey >= SDLK_0 && sdlKey <= SDLK_9) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (sdlKey - SDLK_0));
    }
    if (sdlKey >= SDLK_F1 && sdlKey <= SDLK_F12) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (sdlKey - SDLK_F1));
    }
    switch (sdlKey) {
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_RETURN: return KeyCode::Return;
        // A remote's OK button.
        case SDLK_SELECT: return KeyCode::Return;
        case SDLK_KP_ENTER: return KeyCode::KeypadEnter;
        case SDLK_ESCAPE: return KeyCode::Escape;
        // Remote and Android back buttons arrive as AC Back.
        case SDLK_AC_BACK: return KeyCode::Escape;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_DELETE: return KeyCode::Delete;
        case SDLK_LSHIFT: return KeyCode::LeftShift;
        case SDLK_RSHIFT: return KeyCode::RightShift;
        case SDLK_LCTRL: return KeyCode::LeftControl;
        case SDLK_RCTRL: return KeyCode::RightControl;
        case SDLK_LALT: return KeyCode::LeftAlt;
        case SDLK_RALT: return KeyCode::RightAlt;
        case SDLK_MENU: return KeyCode::Menu;
        case SDLK_APPLICATION: return KeyCode::Menu;
        // Also takes function keys above F12. Some cases above share a result, such as Return for
        // SDLK_RETURN and SDLK_SELECT, so the mapping cannot be reversed.
        default: return KeyCode::None;
    }
}

}  // namespace engine
