/*
 * Checks that key input scripted through TestEngine reaches a component's per-frame polling with
 * the expected number of presses and held frames.
 */
#include "engine/testing/TestEngine.h"

#include <gtest/gtest.h>

namespace engine::testing {
namespace {

// Counts back-key presses the way screens poll the key each frame.
class BackKeyListener : public Component {
public:
    void OnFrame() override {
        if (Input::KeyDown(KeyCode::Escape)) ++presses;
        if (Input::Key(KeyCode::Escape)) ++heldFrames;
    }
    int presses = 0;
    int heldFrames = 0;
};

TEST(ScriptedInputTest, ScriptedPressIsSeenOnceByComponents) {
    TestEngine test;
    BackKeyListener* listener = nullptr;
    test.LoadScene([&](Scene& scene) { listener = &scene.CreateGameObject("screen").AddComponent<BackKeyListener>(); });
    test.RunFrames(1);
    test.PressKey(KeyCode::Escape);
    test.RunFrames(3);
    EXPECT_EQ(listener->presses, 1);
    EXPECT_EQ(listener->heldFrames, 1);

    test.KeyDown(KeyCode::Escape);
    test.RunFrames(3);
    test.KeyUp(KeyCode::Escape);
    test.RunFrames(1);
    EXPECT_EQ(listener->presses, 2);
    // The tap gave one held frame and the hold adds three, 1 + 3 = 4. The release is applied
    // before components run, so the last frame adds none.
    EXPECT_EQ(listener->heldFrames, 4);
}

}  // namespace
}  // namespace engine::testing
