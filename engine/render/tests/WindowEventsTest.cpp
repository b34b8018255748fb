/*
 * SDL events are pushed into the real SDL queue, a frame is run, and the engine's input, pointer,
 * focus, pause and quit state is then read back. The frame is the step that carries events across,
 * so each push has to come before the RunFrames call whose result is checked. The later tests use
 * the same frame step for requests going the other way, from the engine's settings to the window.
 * The key table is checked on its own, without a window.
 */
#include "engine/render/QualitySettings.h"
#include "engine/render/Screen.h"
#include "engine/render/SdlKeyMap.h"
#include "engine/render/tests/RenderFixture.h"

#include <SDL2/SDL.h>

namespace engine::testing {
namespace {

TEST(SdlKeyMapTest, MapsTheKeysTheGameReads) {
    struct Case {
        SDL_Keycode sdl;
        KeyCode key;
    };
    // The mapping is many to one: the back key shares Escape, and select shares Return. Caps lock
    // stands for keys without a mapping, which give None.
    const std::vector<Case> cases = {
        {SDLK_a, KeyCode::A},          {SDLK_z, KeyCode::Z},           {SDLK_0, KeyCode::Alpha0},
        {SDLK_7, KeyCode::Alpha7},     {SDLK_F5, KeyCode::F5},         {SDLK_UP, KeyCode::UpArrow},
        {SDLK_RETURN, KeyCode::Return}, {SDLK_ESCAPE, KeyCode::Escape}, {SDLK_AC_BACK, KeyCode::Escape},
        {SDLK_RALT, KeyCode::RightAlt}, {SDLK_KP_ENTER, KeyCode::KeypadEnter}, {SDLK_SELECT, KeyCode::Return},
        {SDLK_MENU, KeyCode::Menu},     {SDLK_CAPSLOCK, KeyCode::None},
    };
    for (const Case& c : cases) EXPECT_EQ(SdlKeyMap::FromSdl(c.sdl), c.key) << SDL_GetKeyName(c.sdl);
}

class WindowEventsTest : public RenderFixture {
protected:
    // SDL copies the event, so the address of the parameter is enough. A result of 1 means queued;
    // 0 means an event filter dropped it. The assertion leaves just this helper, so the calling
    // test carries on after a failure.
    static void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
    static SDL_Event Key(Uint32 type, SDL_Keycode key, bool repeat = false) {
        SDL_Event event{};
        event.type = type;
        event.key.keysym.sym = key;
        event.key.repeat = repeat ? 1 : 0;
        return event;
    }
    static SDL_Event WindowEvent(Uint8 what) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = what;
        return event;
    }
};

TEST_F(WindowEventsTest, KeysReachInputInTheSameFrame) {
    Push(Key(SDL_KEYDOWN, SDLK_RETURN));
    // The repeat that a held key sends must not cancel the press seen in the same frame.
    Push(Key(SDL_KEYDOWN, SDLK_RETURN, true));
    test.RunFrames(1);
    EXPECT_TRUE(Input::KeyDown(KeyCode::Return));
    Push(Key(SDL_KEYUP, SDLK_RETURN));
    test.RunFrames(1);
    EXPECT_TRUE(Input::KeyUp(KeyCode::Return));
}

TEST_F(WindowEventsTest, MouseFeedsThePointerInBottomLeftPixels) {
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 30;
    down.button.y = 20;
    Push(down);
    test.RunFrames(1);
    EXPECT_TRUE(Pointer::Down());
    // SDL counts y down from the top edge, the pointer counts up from the bottom, hence the
    // subtraction from the height.
    EXPECT_EQ(Pointer::Position(), glm::vec2(30, kHeight - 20));
    // The copy keeps the button and position; the type alone tells a release from a press.
    SDL_Event up = down;
    up.type = SDL_MOUSEBUTTONUP;
    Push(up);
    test.RunFrames(1);
    EXPECT_TRUE(Pointer::Up());
}

TEST_F(WindowEventsTest, FocusMinimiseAndCloseReachTheEngine) {
    // Both events go into one frame, so this also shows that one does not swallow the other.
    Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    Push(WindowEvent(SDL_WINDOWEVENT_MINIMIZED));
    test.RunFrames(1);
    EXPECT_FALSE(test.engine().hasFocus());
    EXPECT_TRUE(test.engine().isPaused());
    Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    Push(WindowEvent(SDL_WINDOWEVENT_RESTORED));
    test.RunFrames(1);
    EXPECT_TRUE(test.engine().hasFocus());
    EXPECT_FALSE(test.engine().isPaused());
    EXPECT_FALSE(test.engine().quitRequested());
    Push(WindowEvent(SDL_WINDOWEVENT_CLOSE));
    test.RunFrames(1);
    EXPECT_TRUE(test.engine().quitRequested());
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

// A resolution asked of the screen is applied at the start of the next frame: the window, the
// screen the frame is drawn to and the reported mode all take the new size.
TEST_F(WindowEventsTest, AResolutionRequestResizesTheScreenAtTheNextFrame) {
    EXPECT_EQ(Screen::currentResolution(), (Screen::Resolution{160, 120, 60}));
    // The refused request must leave nothing pending, or the next frame would try to apply it.
    EXPECT_FALSE(Screen::SetResolution(0, 720, true)) << "no size, nothing asked";
    ASSERT_TRUE(Screen::SetResolution(320, 180, true));
    EXPECT_EQ(render->window().width(), 160) << "not before the next frame";
    test.RunFrames(1);
    EXPECT_EQ(render->window().width(), 320);
    EXPECT_EQ(render->window().height(), 180);
    EXPECT_EQ(Screen::currentResolution(), (Screen::Resolution{320, 180, 60}));
    const auto frame = render->ReadScreen();
    EXPECT_EQ(frame.width, 320);
    EXPECT_EQ(frame.height, 180);
    EXPECT_FALSE(Screen::TakeResolutionRequest()) << "a request is applied once";
}

TEST_F(WindowEventsTest, VerticalSyncCountIsClampedAndAppliedWithoutFailing) {
    // The count is held within 0 to 4: -3 becomes 0 and 9 becomes 4. The last pair leaves the
    // setting at 0 when the test ends.
    for (auto [set, expected] : std::vector<std::pair<int, int>>{{1, 1}, {-3, 0}, {9, 4}, {0, 0}}) {
        QualitySettings::SetVSyncCount(set);
        EXPECT_EQ(QualitySettings::vSyncCount(), expected) << set;
        // The frame gives the renderer the chance to apply the value; the setter alone would not
        // show a failing swap interval.
        test.RunFrames(1);
    }
    EXPECT_EQ(test.log().Count(LogLevel::Warning, "swap interval"), 0) << "offscreen nothing waits for a display";
}

}  // namespace
}  // namespace engine::testing
