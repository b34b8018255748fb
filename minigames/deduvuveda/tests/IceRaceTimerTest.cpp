/*
 * Checks the countdown timer by running it in a small test scene and reading its label and its
 * time-up signal. Build makes a core with an 8-second limit and a timer that listens to it; each
 * test then writes the core's state by hand and steps frames of fixed length, so the results don't
 * depend on the real clock. Build must come first, since it fills the pointers that the tests use.
 */
#include "minigames/deduvuveda/IceRaceTimer.h"

#include "engine/core/GameObject.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/Text.h"
#include "gameruntime/core/PartyGameCore.h"

#include <gtest/gtest.h>

namespace Fizzmoor::RezOzovida {
namespace {

using Fizzmoor::Common::GameState;
using Fizzmoor::Common::PartyGameCore;

// Exact in binary, so whole seconds end on whole frames.
constexpr double kFrame = 1.0 / 64.0;

class IceRaceTimerTest : public ::testing::Test {
protected:
    void Build(bool timeLimit) {
        engine.LoadScene([&](engine::Scene& scene) {
            core = &scene.CreateGameObject("Core").AddComponent<PartyGameCore>();
            auto activity = std::make_shared<ActivityBase>();
            activity->enableTimeLimit = timeLimit;
            activity->overrideMetagameTimeLimit = true;
            activity->customTimeLimit = 8;
            core->activity = activity;
            engine::GameObject& object = scene.CreateGameObject("Timer");
            label = &object.AddComponent<engine::ui::Text>();
            timer = &object.AddComponent<IceRaceTimer>();
            timer->gameCore = core;
            timer->label = label;
            timer->timeUp.Add([this] { ++timeUps; });
        });
        // One frame runs here so that the timer has started before a test writes a new state.
        engine.RunFrames(1, kFrame);
    }

    // Adding 0.5 rounds to the nearest frame: 4.9 s is 313.6 frames and runs as 314.
    void RunSeconds(double seconds) { engine.RunFrames(static_cast<int>(seconds / kFrame + 0.5), kFrame); }

    engine::testing::TestEngine engine;
    PartyGameCore* core = nullptr;
    engine::ui::Text* label = nullptr;
    IceRaceTimer* timer = nullptr;
    int timeUps = 0;
};

TEST_F(IceRaceTimerTest, CountsTheGameLengthDownFromPlayAndSignalsTimeUpOnce) {
    Build(true);
    EXPECT_FALSE(timer->isRunning()) << "nothing counts before play";
    core->state = GameState::Playing;
    EXPECT_EQ(label->text(), "00:08");
    RunSeconds(3.0);
    EXPECT_EQ(label->text(), "00:05");
    EXPECT_EQ(label->color(), glm::vec4(1.0f, 0.25f, 0.2f, 1.0f)) << "the last seconds are red";
    RunSeconds(4.9);
    EXPECT_EQ(timeUps, 0);
    // The three waits come to 192, 314 and 6 frames, 512 in all, which is exactly 8 s.
    RunSeconds(0.1);
    EXPECT_EQ(label->text(), "00:00");
    EXPECT_EQ(timeUps, 1);
    RunSeconds(2.0);
    EXPECT_EQ(timeUps, 1);
    EXPECT_FALSE(timer->isRunning());
    EXPECT_TRUE(timer->isTimerEnded());
}

TEST_F(IceRaceTimerTest, EndTimerStopsTheCountWithoutATimeUp) {
    Build(true);
    core->state = GameState::Playing;
    RunSeconds(2.0);
    EXPECT_FALSE(timer->isTimerEnded());
    timer->EndTimer();
    RunSeconds(8.0);
    EXPECT_TRUE(timer->isTimerEnded());
    EXPECT_EQ(label->text(), "00:06");
    EXPECT_EQ(timeUps, 0);
}

TEST_F(IceRaceTimerTest, AGameWithoutATimeLimitShowsNoTime) {
    Build(false);
    core->state = GameState::Playing;
    RunSeconds(10.0);
    EXPECT_EQ(label->text(), "--:--");
    EXPECT_EQ(timeUps, 0);
}

TEST_F(IceRaceTimerTest, EndingStopsTheCount) {
    Build(true);
    core->state = GameState::Playing;
    RunSeconds(1.0);
    core->state = GameState::Ending;
    // Ten seconds in all, past the limit of 8, so a count still running would have signalled.
    RunSeconds(9.0);
    EXPECT_EQ(label->text(), "00:07");
    EXPECT_EQ(timeUps, 0);
}

}  // namespace
}  // namespace Fizzmoor::RezOzovida
