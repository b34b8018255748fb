/*
 * Checks the frame loop's phase order, fixed-step catch-up, time scaling, delta clamp, and
 * handling of throwing and removed hooks. Each loop gets a manual clock, so frame deltas are exact
 * inputs and no test waits for real time. Creating a loop also makes it the current one, which
 * lets the tests read results through Time.
 */
#include "engine/time/FrameLoop.h"

#include "engine/base/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

std::unique_ptr<FrameLoop> MakeLoop() { return std::make_unique<FrameLoop>(std::make_unique<ManualClock>()); }

TEST(FrameLoopTest, PhasesRunInFrameOrderAndByOrderWithinAPhase) {
    auto loop = MakeLoop();
    std::vector<std::string> calls;
    auto add = [&](FramePhase phase, int order, std::string name) {
        loop->AddHook(phase, order, name, [&calls, name] { calls.push_back(name); });
    };
    // Registered in reverse, so the expected order can come only from the phase and order values,
    // not from registration.
    add(FramePhase::EndOfFrame, 0, "end");
    add(FramePhase::Render, 0, "render");
    add(FramePhase::LateUpdate, 0, "late");
    add(FramePhase::Update, 10, "update-b");
    add(FramePhase::Update, 0, "update-a");
    add(FramePhase::FixedStep, 0, "fixed");
    add(FramePhase::FrameStart, 0, "start");
    loop->state().fixedDeltaTime = 0.02f;
    loop->RunFrames(1, 0.02);
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "fixed", "update-a", "update-b", "late", "render", "end"}));
}

TEST(FrameLoopTest, FixedStepsCatchUpWithScaledTime) {
    struct Case {
        const char* name;
        float timeScale;
        double frameDelta;
        int frames;
        int expectedSteps;
    };
    // Expected steps are frames * delta * scale / 0.02: five frames of 0.04 s make 0.2 s, so 10
    // steps, and ten of 0.01 s make 0.1 s, so 5. No case needs more than two steps in a frame,
    // well under the loop's cap.
    const Case cases[] = {
        {"one step per frame", 1.0f, 0.02, 10, 10},
        {"two steps per long frame", 1.0f, 0.04, 5, 10},
        {"a step every other short frame", 1.0f, 0.01, 10, 5},
        {"double speed", 2.0f, 0.02, 5, 10},
        {"frozen", 0.0f, 0.02, 10, 0},
    };
    for (const Case& c : cases) {
        auto loop = MakeLoop();
        loop->state().fixedDeltaTime = 0.02f;
        loop->state().timeScale = c.timeScale;
        int steps = 0;
        loop->AddHook(FramePhase::FixedStep, 0, "count", [&] {
            // Checked inside the hook because the flag and the fixed delta are reported only
            // during the pass.
            EXPECT_TRUE(Time::inFixedTimeStep());
            EXPECT_FLOAT_EQ(Time::deltaTime(), 0.02f);
            ++steps;
        });
        loop->RunFrames(c.frames, c.frameDelta);
        EXPECT_EQ(steps, c.expectedSteps) << c.name;
    }
}

TEST(FrameLoopTest, TimeScaleZeroFreezesScaledTimeButNotUnscaled) {
    auto loop = MakeLoop();
    // Frames of 0.1 s stay below the 1/3 s clamp, so two of them give 0.2 s scaled, and all five
    // give 0.5 s unscaled.
    loop->RunFrames(2, 0.1);
    Time::SetTimeScale(0.0f);
    loop->RunFrames(3, 0.1);
    EXPECT_NEAR(Time::time(), 0.2, 1e-6);
    EXPECT_NEAR(Time::unscaledTime(), 0.5, 1e-6);
    // Tighter than the bounds above: real time comes straight from the clock's doubles, while the
    // other two sum deltas rounded to float.
    EXPECT_NEAR(Time::realtimeSinceStartup(), 0.5, 1e-9);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_EQ(Time::frameCount(), 5);
}

TEST(FrameLoopTest, LongPauseIsClampedToMaximumDelta) {
    auto loop = MakeLoop();
    loop->RunFrames(1, 5.0);
    EXPECT_FLOAT_EQ(Time::deltaTime(), Time::maximumDeltaTime());
}

TEST(FrameLoopTest, ThrowingHookIsLoggedAndLaterHooksStillRun) {
    auto loop = MakeLoop();
    std::vector<std::string> errors;
    Log::SetConsoleEnabled(false);
    int sink = Log::AddSink([&](LogLevel level, std::string_view message) {
        if (level == LogLevel::Error) errors.emplace_back(message);
    });
    bool laterRan = false;
    loop->AddHook(FramePhase::Update, 0, "broken", [] { throw std::runtime_error("boom"); });
    loop->AddHook(FramePhase::Update, 1, "later", [&] { laterRan = true; });
    loop->RunFrames(1, 0.016);
    // The sink captures a local vector, so it must go before the test returns. Doing this ahead of
    // the checks matters because a failed ASSERT_EQ returns at once.
    Log::RemoveSink(sink);
    Log::SetConsoleEnabled(true);
    EXPECT_TRUE(laterRan);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("broken"), std::string::npos);
    EXPECT_NE(errors[0].find("boom"), std::string::npos);
}

TEST(FrameLoopTest, HookRemovedDuringAPassDoesNotRunAgain) {
    auto loop = MakeLoop();
    int secondCalls = 0;
    int second = 0;
    loop->AddHook(FramePhase::Update, 0, "remover", [&] { loop->RemoveHook(second); });
    // The remover captures this id by reference, so it sees the value assigned here. It runs first
    // in the same pass, when the second hook is already in the snapshot, so even the first frame
    // must not call it.
    second = loop->AddHook(FramePhase::Update, 1, "removed", [&] { ++secondCalls; });
    loop->RunFrames(3, 0.016);
    EXPECT_EQ(secondCalls, 0);
}

}  // namespace
}  // namespace engine
