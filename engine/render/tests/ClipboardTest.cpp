#include "engine/render/Clipboard.h"
#include "engine/render/tests/RenderFixture.h"

#include <SDL2/SDL.h>

namespace engine::testing {
namespace {

// With the window system up the text goes through it: what SDL reads back is what was copied,
// however long or un-ASCII.
class ClipboardTest : public RenderFixture {};

TEST_F(ClipboardTest, TextGoesThroughTheWindowSystem) {
    ASSERT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    for (const std::string text : {std::string("3f9c2a1"), std::string("Device ID: 7d0e-ß-端末"), std::string(5000, 'x')}) {
        EXPECT_TRUE(Clipboard::SetText(text));
        char* raw = SDL_GetClipboardText();
        ASSERT_NE(raw, nullptr);
        EXPECT_EQ(std::string(raw), text);
        SDL_free(raw);
        EXPECT_EQ(Clipboard::Text(), text);
    }
}

}  // namespace
}  // namespace engine::testing
