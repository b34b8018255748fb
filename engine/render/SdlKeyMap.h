#pragma once

#include "engine/input/KeyCode.h"

#include <cstdint>

namespace engine {

// SDL key symbols (SDL_Keycode values) to the keys the game reads; KeyCode::None for the rest.
class SdlKeyMap {
public:
    static KeyCode FromSdl(int32_t sdlKey);
};

}  // namespace engine
