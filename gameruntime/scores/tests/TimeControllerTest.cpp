/*
 * Runs a countdown with its widget, label, background and tick sound, and checks what is shown,
 * heard and reported as seconds pass. StartTimer reports once straight away, and frames then move
 * the count on. The fixture's listener stores, for each update, the remaining seconds, the label
 * text and whether the tick was playing, and then plays the sound out. Frames last 0.25 s, so four
 * make a second, and since 0.25 is exact in binary the sums carry no rounding error.
 */
#include "gameruntime/scores/TimeController.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/GameObject.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Fizzmoor::Common {
namespace {

// A timer widget with its label and default background, a tick sound on a source, and every update
// recorded with its text and whether a tick started with it.
class TimeControllerTest : public ::testing::Test {
protected:
    struct Update {
        int remaining;
        std::string text;
        bool ticked;
    };

    void SetUp() override {
        engine.LoadScene([this](engine::Scene& scene) {
            scene.CreateGameObject("Listener").AddComponent<engine::AudioListener>();
            engine::GameObject& object = scene.CreateGameObject("GameTimer");
            object.SetTag(TimeController::kTag);
            widget = &object.AddComponent<Timer>();
            label = &scene.CreateGameObject("Label", &object).AddComponent<engine::ui::Text>();
            background = &scene.CreateGameObject("Background", &object).AddComponent<engine::ui::Image>();
            widget->timerLabel = label;
            widget->defaultBackground = background;
            controller = &object.AddComponent<TimeController>();
            controller->timer = widget;
            source = &object.AddComponent<engine::AudioSource>();
            controller->audioSource = source;
            // Four samples are far fewer than the 256 frames that Drain mixes, so one call is
            // enough to finish a tick.
            controller->fastTickEffect = engine::AudioClip::Create("tick", std::vector<float>(4, 0.5f), 1, 48000);
        });
        // Label and sound are read inside the event, so this also requires the controller to write
        // the text and start the tick before it raises timeUpdated. Draining has to come after the
        // reading, or no tick would be seen.
        controller->timeUpdated.Add([this](int remaining) {
            updates.push_back({remaining, label->text(), source->isPlaying()});
            Drain();
        });
        controller->timeDidUpdate = [this](TimeController& sender, int remaining) {
            EXPECT_EQ(&sender, controller);
            didUpdate.push_back(remaining);
        };
    }

    // Plays out any tick, so the next update sees only its own.
    static void Drain() {
        // The buffer holds 256 frames of two interleaved channels, hence 512 floats.
        std::vector<float> out(256 * 2);
        engine::AudioMixer::Instance().Mix(out.data(), 256);
    }

    // Gives null when no update had that many seconds left, so check before use. The pointer goes
    // stale once updates grows or is cleared.
    const Update* At(int remaining) const {
        for (const Update& update : updates)
            if (update.remaining == remaining) return &update;
        return nullptr;
    }

    engine::testing::TestEngine engine;
    Timer* widget = nullptr;
    engine::ui::Text* label = nullptr;
    engine::ui::Image* background = nullptr;
    TimeController* controller = nullptr;
    engine::AudioSource* source = nullptr;
    std::vector<Update> updates;
    std::vector<int> didUpdate;
};

TEST_F(TimeControllerTest, ASeventyFiveSecondTimerCountsTicksTheLastFiveAndEndsAtZero) {
    controller->StartTimer(75);
    // No frame has run yet, so this first update comes from StartTimer itself: 75 s is one minute
    // and 15 seconds.
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].text, "01:15");
    EXPECT_FALSE(updates[0].ticked);
    EXPECT_EQ(controller->state, TimeController::TimeState::Running);

    // 300 frames of 0.25 s are exactly 75 s. With the update made at the start that gives 76
    // updates, as both 75 and 0 are reported.
    engine.RunFrames(75 * 4, 0.25);
    ASSERT_EQ(updates.size(), 76u) << "one update per whole second, 75 down to 0";
    EXPECT_EQ(didUpdate.size(), updates.size()) << "timeDidUpdate follows every timeUpdated";
    for (const Update& update : updates) {
        SCOPED_TRACE(update.remaining);
        // The tick sounds at 5, 4, 3, 2, 1 and also at 0, so six updates carry it.
        EXPECT_EQ(update.ticked, update.remaining <= 5);
    }
    ASSERT_NE(At(5), nullptr);
    EXPECT_EQ(At(5)->text, "00:05");
    EXPECT_EQ(At(60)->text, "01:00");
    EXPECT_EQ(updates.back().remaining, 0);
    EXPECT_EQ(updates.back().text, "00:00");
    EXPECT_EQ(controller->state, TimeController::TimeState::Ended);

    // Five more seconds must bring neither a negative count nor a second report of 0.
    engine.RunFrames(20, 0.25);
    EXPECT_EQ(updates.size(), 76u) << "an ended timer stays at 0";
}

TEST_F(TimeControllerTest, ShortGamesAreYellowGreenWithBlackTextForTheWholeRun) {
    struct Case {
        const char* name;
        int duration;
        bool shortGame;
    };
    for (const Case& c : {Case{"10 s", 10, true}, Case{"60 s", 60, false}}) {
        SCOPED_TRACE(c.name);
        // Both cases use the same widget. Without these two lines the colours of the 10 s run
        // would still be there when the 60 s run is checked.
        background->SetColor({0.2f, 0.2f, 0.2f, 1.0f});
        label->SetColor({1.0f, 1.0f, 1.0f, 1.0f});
        // The state, the elapsed time and the remaining time are put back by hand, so the second
        // case starts from the same point as the first.
        controller->state = TimeController::TimeState::Initializing;
        controller->elapsed = 0.0f;
        controller->remainingTime = INT_MAX;
        controller->StartTimer(c.duration);
        // Read before any frame runs, so the short game colour must already be set by StartTimer.
        bool firstShort = background->color() == TimeController::kShortGameBackground;
        EXPECT_EQ(firstShort, c.shortGame) << "from the first update";
        // Runs the full length, so the checks below also cover the colours after the count has
        // ended.
        engine.RunFrames(c.duration * 4, 0.25);
        EXPECT_EQ(controller->remainingTime, 0);
        EXPECT_EQ(background->color() == TimeController::kShortGameBackground, c.shortGame);
        EXPECT_EQ(label->color() == TimeController::kShortGameText, c.shortGame);
    }
}

TEST_F(TimeControllerTest, OnlyRunningCounts) {
    controller->StartTimer(30);
    // Eight frames are 2 s, so 30 drops to 28.
    engine.RunFrames(8, 0.25);
    EXPECT_EQ(controller->remainingTime, 28);
    for (auto held : {TimeController::TimeState::Frozen, TimeController::TimeState::Ended}) {
        controller->state = held;
        // Three seconds pass in each held state, and the count must stay at 28.
        engine.RunFrames(12, 0.25);
        EXPECT_EQ(controller->remainingTime, 28) << static_cast<int>(held);
    }
    controller->state = TimeController::TimeState::Running;
    // One second after resuming shows 27, so the 6 s spent in the held states are not made up for
    // later.
    engine.RunFrames(4, 0.25);
    EXPECT_EQ(controller->remainingTime, 27);
}

// A second start counts its own length afresh (a game with two timed phases).
TEST_F(TimeControllerTest, AStartAfterAnEndedCountCountsAfresh) {
    controller->StartTimer(3);
    engine.RunFrames(3 * 4, 0.25);
    ASSERT_EQ(controller->state, TimeController::TimeState::Ended);
    EXPECT_EQ(label->text(), "00:00");
    // The elapsed time of the first count must not carry over: 3 s already gone would otherwise
    // leave 5 of the 8 seconds.
    controller->StartTimer(8);
    EXPECT_EQ(label->text(), "00:08") << "not stuck at 00:00";
    EXPECT_EQ(controller->state, TimeController::TimeState::Running);
    engine.RunFrames(4, 0.25);
    EXPECT_EQ(label->text(), "00:07");
}

// The game's own end on time shows the last second gone, without another update.
TEST_F(TimeControllerTest, TimeUpShowsZeroAndEnds) {
    controller->StartTimer(30);
    // 119 frames are 29.75 s. 29 whole seconds have gone, so the label shows 30 - 29 = 1 although
    // just 0.25 s is left.
    engine.RunFrames(29 * 4 + 3, 0.25);
    ASSERT_EQ(label->text(), "00:01");
    const size_t before = updates.size();
    controller->ShowTimeUp();
    EXPECT_EQ(label->text(), "00:00");
    EXPECT_EQ(controller->remainingTime, 0);
    EXPECT_EQ(controller->state, TimeController::TimeState::Ended);
    EXPECT_EQ(updates.size(), before);
    // These 2 s would carry the count past its 30 s mark, so an update would show up here if the
    // timer were still running.
    engine.RunFrames(8, 0.25);
    EXPECT_EQ(updates.size(), before) << "ended";
}

// Bad input: a zero or negative length ends the timer at once with a time-up, so the game ends.
TEST_F(TimeControllerTest, AZeroOrNegativeLengthEndsAtOnce) {
    for (int duration : {0, -7}) {
        SCOPED_TRACE(duration);
        // Emptied for each length, so the size check below counts the updates of this start alone.
        updates.clear();
        controller->state = TimeController::TimeState::Initializing;
        controller->remainingTime = INT_MAX;
        controller->elapsed = 0.0f;
        controller->StartTimer(duration);
        ASSERT_EQ(updates.size(), 1u);
        EXPECT_EQ(updates[0].remaining, 0);
        EXPECT_EQ(updates[0].text, "00:00");
        EXPECT_EQ(controller->state, TimeController::TimeState::Ended);
    }
    EXPECT_TRUE(engine.log().Contains("a timer of -7 s cannot run"));
}

TEST_F(TimeControllerTest, TheWidgetShowsTheBackgroundOfItsType) {
    auto& pinTop = engine::GameObject::Create("PinTop", &widget->gameObject()).AddComponent<engine::ui::Image>();
    widget->pinTopBackground = &pinTop;
    widget->type = Timer::Type::PinTop;
    // Called by hand after the type has changed, because this is where the widget switches its
    // backgrounds: the default one goes off and the one for PinTop comes on.
    widget->OnStarted();
    EXPECT_FALSE(background->gameObject().activeSelf());
    EXPECT_TRUE(pinTop.gameObject().activeSelf());
    EXPECT_EQ(widget->Background(), &pinTop);
    // The first colour goes to the background of the current type and the second to the label.
    widget->UpdateBackgroundAndTextColor({1, 0, 0, 1}, {0, 0, 1, 1});
    EXPECT_EQ(pinTop.color(), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(label->color(), glm::vec4(0, 0, 1, 1));
    // A value outside the known types has no background and gives null, so callers of Background
    // must allow for that.
    widget->type = static_cast<Timer::Type>(7);
    EXPECT_EQ(widget->Background(), nullptr);
}

}  // namespace
}  // namespace Fizzmoor::Common
