#pragma once

#include "engine/ui/UiDrawList.h"

#include <string>

namespace engine::ui {

// A texture as the UI sees it: the renderer's id and the pixel size. `missing` marks a reference
// whose picture could not be loaded (the loader keeps the name for the error message).
struct TextureRef {
    UiTextureId id = 0;
    int width = 0;
    int height = 0;
    std::string name;
    bool missing = false;

    static TextureRef Missing(std::string name) {
        TextureRef ref;
        ref.name = std::move(name);
        ref.missing = true;
        return ref;
    }
};

}  // namespace engine::ui
