#pragma once

#include <cstdint>
#include <string_view>

namespace engine {

// Keys the game reads: keyboard keys, the TV remote's keys (mapped onto the keys a remote sends:
// arrows, Return for OK, Escape for Back, Menu) and the first joystick button.
enum class KeyCode : uint16_t {
    None = 0,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    Return, KeypadEnter, Escape, Space, Backspace, Tab, Delete,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Menu,
    JoystickButton0,
    Count
};

// "Escape", "UpArrow", ...; "None" for an unknown value.
std::string_view KeyCodeName(KeyCode key);
// Inverse of KeyCodeName; KeyCode::None when unknown.
KeyCode KeyCodeFromName(std::string_view name);

}  // namespace engine
