/*
 * Checks the primary pointer's press, move and release timing. Events are fed to the Pointer, but
 * frames advance through Input::BeginFrame, which passes the call on to the pointer it holds. The
 * last test reads through the static forms, which find the pointer by way of the current Input.
 */
#include "engine/input/Input.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using Type = PointerEvent::Type;

TEST(PointerTest, PressIsSeenForOneFrameHeldThenReleasedForOneFrame) {
    Input input;
    Pointer& pointer = input.pointer();
    pointer.Feed({Type::Down, {10, 20}});
    input.BeginFrame();
    EXPECT_TRUE(pointer.wasPressedThisFrame());
    EXPECT_TRUE(pointer.isPressed());
    EXPECT_EQ(pointer.position(), glm::vec2(10, 20));
    EXPECT_EQ(pointer.pressPosition(), glm::vec2(10, 20));

    pointer.Feed({Type::Move, {15, 25}});
    input.BeginFrame();
    EXPECT_FALSE(pointer.wasPressedThisFrame());
    EXPECT_TRUE(pointer.isPressed());
    // The delta is taken between frames: (15, 25) - (10, 20) = (5, 5).
    EXPECT_EQ(pointer.delta(), glm::vec2(5, 5));

    pointer.Feed({Type::Up, {16, 26}});
    input.BeginFrame();
    EXPECT_TRUE(pointer.wasReleasedThisFrame());
    EXPECT_FALSE(pointer.isPressed());
    EXPECT_EQ(pointer.position(), glm::vec2(16, 26));
    input.BeginFrame();
    EXPECT_FALSE(pointer.wasReleasedThisFrame());
    EXPECT_EQ(pointer.delta(), glm::vec2(0, 0));
}

TEST(PointerTest, ClickWithinOneFrameIsPressedThenReleasedNextFrame) {
    Input input;
    Pointer& pointer = input.pointer();
    pointer.Feed({Type::Down, {1, 2}});
    pointer.Feed({Type::Up, {1, 2}});
    pointer.Feed({Type::Move, {9, 9}});
    input.BeginFrame();
    EXPECT_TRUE(pointer.wasPressedThisFrame());
    EXPECT_FALSE(pointer.wasReleasedThisFrame());
    // The Up stops processing because the press is from this frame. The Move behind it waits too,
    // so the position is not yet (9, 9).
    EXPECT_EQ(pointer.position(), glm::vec2(1, 2));
    input.BeginFrame();
    EXPECT_FALSE(pointer.wasPressedThisFrame());
    EXPECT_TRUE(pointer.wasReleasedThisFrame());
    // The second frame applies the waiting Up and then the Move, in the order they were fed.
    EXPECT_EQ(pointer.position(), glm::vec2(9, 9));
}

TEST(PointerTest, UpWithoutPressAndRepeatedDownChangeNothing) {
    Input input;
    Pointer& pointer = input.pointer();
    pointer.Feed({Type::Up, {3, 3}});
    input.BeginFrame();
    // Nothing was held, so this Up moves the position to (3, 3) but does not count as a release.
    EXPECT_FALSE(pointer.wasReleasedThisFrame());
    pointer.Feed({Type::Down, {4, 4}});
    input.BeginFrame();
    pointer.Feed({Type::Down, {5, 5}});
    input.BeginFrame();
    EXPECT_FALSE(pointer.wasPressedThisFrame());
    // A second Down while held still updates the position, but does not start a new press, so the
    // press origin stays at (4, 4).
    EXPECT_EQ(pointer.pressPosition(), glm::vec2(4, 4));
}

TEST(PointerTest, StaticFormsReadTheCurrentInput) {
    // No Input exists yet, so the static form finds no pointer and returns false.
    EXPECT_FALSE(Pointer::Down());
    Input input;
    input.pointer().Feed({Type::Down, {7, 8}});
    input.BeginFrame();
    EXPECT_TRUE(Pointer::Down());
    EXPECT_TRUE(Pointer::Held());
    EXPECT_EQ(Pointer::Position(), glm::vec2(7, 8));
}

}  // namespace
}  // namespace engine
