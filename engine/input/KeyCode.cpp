/*
 * Converts key codes to names and back through one table indexed by the enum value.
 */
#include "engine/input/KeyCode.h"

#include <array>

namespace engine {
namespace {
// The order must match KeyCode. A name left out still compiles: later names shift by one and the
// last entry is empty.
constexpr std::array<std::string_view, static_cast<size_t>(KeyCode::Count)> kNames = {
    "None", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T",
    "U", "V", "W", "X", "Y", "Z", "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7",
    "Alpha8", "Alpha9", "UpArrow", "DownArrow", "LeftArrow", "RightArrow", "Return", "KeypadEnter", "Escape",
    "Space", "Backspace", "Tab", "Delete", "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt",
    "RightAlt", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12", "Menu",
    "JoystickButton0"};
}  // namespace

std::string_view KeyCodeName(KeyCode key) {
    auto index = static_cast<size_t>(key);
    // Count and anything above it fall back to "None".
    return index < kNames.size() ? kNames[index] : kNames[0];
}

// A linear search with an exact, case-sensitive match, so "escape" gives None.
KeyCode KeyCodeFromName(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i] == name) return static_cast<KeyCode>(i);
    }
    return KeyCode::None;
}

}  // namespace engine
