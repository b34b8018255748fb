/*
 * Fills a table of GL entry points by name and keeps two plain globals: the current table and a
 * context counter.
 */
#include "engine/render/GlFunctions.h"

#include <SDL2/SDL.h>

namespace engine {
namespace {
GlFunctions* gGlFunctionsCurrent = nullptr;
unsigned gGeneration = 0;
}  // namespace

bool GlFunctions::Load(const char*& missing) {
#define JH_GL_LOAD(type, name)                                                             \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));                      \
    if (!name) {                                                                           \
        missing = "gl" #name;                                                              \
        return false;                                                                      \
    }
    // Expands to one lookup per listed function. The first null result returns at once, so later
    // members keep their old values; `missing` is written only on failure.
    JH_GL_FUNCTIONS(JH_GL_LOAD)
#undef JH_GL_LOAD
    return true;
}

GlFunctions* CurrentGl() { return gGlFunctionsCurrent; }
void SetCurrentGl(GlFunctions* gl) { gGlFunctionsCurrent = gl; }
unsigned CurrentGlGeneration() { return gGeneration; }
void BumpGlGeneration() { ++gGeneration; }

}  // namespace engine
