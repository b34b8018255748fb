/*
 * Drives Input directly, with each BeginFrame call standing for one frame, to pin down when a key
 * reads as down, held and up. It also checks that key names convert both ways.
 */
#include "engine/input/Input.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(InputTest, KeyIsDownForOneFrameHeldUntilReleasedThenUpForOneFrame) {
    Input input;
    input.Feed({KeyCode::Escape, true});
    input.BeginFrame();
    EXPECT_TRUE(input.GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(input.GetKey(KeyCode::Escape));
    input.BeginFrame();
    // With no new event the pressed bit is cleared, while the held bit stays until a release is
    // applied.
    EXPECT_FALSE(input.GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(input.GetKey(KeyCode::Escape));
    input.Feed({KeyCode::Escape, false});
    input.BeginFrame();
    EXPECT_TRUE(input.GetKeyUp(KeyCode::Escape));
    EXPECT_FALSE(input.GetKey(KeyCode::Escape));
    input.BeginFrame();
    EXPECT_FALSE(input.GetKeyUp(KeyCode::Escape));
}

TEST(InputTest, TapWithinOneFrameIsStillSeenDownThenUp) {
    Input input;
    input.Feed({KeyCode::Return, true});
    input.Feed({KeyCode::Return, false});
    input.BeginFrame();
    EXPECT_TRUE(input.GetKeyDown(KeyCode::Return));
    // The release was put back in the queue by the first BeginFrame, so this one applies it
    // although nothing new was fed.
    input.BeginFrame();
    EXPECT_TRUE(input.GetKeyUp(KeyCode::Return));
    EXPECT_FALSE(input.GetKey(KeyCode::Return));
}

TEST(InputTest, KeyNamesRoundTrip) {
    for (auto key : {KeyCode::A, KeyCode::UpArrow, KeyCode::Escape, KeyCode::JoystickButton0}) {
        EXPECT_EQ(KeyCodeFromName(KeyCodeName(key)), key) << KeyCodeName(key);
    }
    EXPECT_EQ(KeyCodeFromName("NoSuchKey"), KeyCode::None);
}

}  // namespace
}  // namespace engine
