#pragma once

#include "engine/render/Texture.h"

#include <cstdint>
#include <memory>

namespace engine {

// Numeric handles for textures, for layers that pass textures around as plain data (the UI's draw
// lists). Ids start at 1 and are never reused; the registry holds textures weakly, so an id of a
// released texture finds nothing. Main thread.
class TextureIds {
public:
    // The texture's id, given on first request; 0 for null.
    static uint64_t IdOf(const std::shared_ptr<Texture>& texture);
    // nullptr when the id is unknown or its texture is gone.
    static std::shared_ptr<Texture> Find(uint64_t id);
};

}  // namespace engine
