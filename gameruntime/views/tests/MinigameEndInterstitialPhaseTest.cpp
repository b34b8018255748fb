/*
 * Checks which destructibles the interstitial phase picks by label, and when it signals each one.
 * The fixture builds objects whose destroy effect logs a name and a game time, Perform runs a
 * phase to its end, and Order turns the log into strings such as "a@2", meaning 0.2 s after the
 * start. Objects have to exist before Perform, and Order makes sense only after it, because
 * Perform sets the start time. The manual, cancellation and error tests await the phase
 * themselves, since they look at it while it waits or fails.
 */
#include "gameruntime/views/MinigameEndInterstitialPhase.h"

#include "gameruntime/scores/Destructible.h"
#include "engine/anim/FeedbackPlayer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/testing/TestEngine.h"
#include "engine/time/Time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Fizzmoor::Common {
namespace {

using Key = ObjectLabel::Key;
using Action = MinigameEndInterstitialPhase::PhaseAction;

// Holds its sequence for a while, then switches its object off: a destroy effect.
class PopAndHide : public engine::Feedback {
public:
    // The expected end times build on this value: the last signal plus 0.3 s, for example 0.4 +
    // 0.3 = 0.7 in the parallel test.
    float FeedbackDuration() const override { return 0.3f; }
    void CustomInitialization(engine::GameObject& owner) override { owner_ = &owner; }
    // Does nothing when played: this feedback only lends its duration, and Hide does the switching
    // off.
    void CustomPlayFeedback(const glm::vec3&, float) override {}
    engine::GameObject* owner_ = nullptr;
};
// Takes the destructible out of the active objects, so a list made later no longer holds it.
// Objects built with hides = false lack this and can be signalled a second time.
class Hide : public engine::Feedback {
public:
    void CustomInitialization(engine::GameObject& owner) override { owner_ = &owner; }
    void CustomPlayFeedback(const glm::vec3&, float) override {
        // The Destructible sits on the effect's parent.
        if (owner_ && owner_->transform().parent()) owner_->transform().parent()->gameObject().SetActive(false);
    }
    engine::GameObject* owner_ = nullptr;
};

class InterstitialTest : public ::testing::Test {
protected:
    // Each test gets its own fixture and an empty scene, so a phase meets only the objects its
    // test creates.
    InterstitialTest() { test.LoadScene([](engine::Scene&) {}); }

    // A destructible at x with labels (none: no ObjectLabel at all); its signals are logged by name.
    Destructible& Object(const std::string& name, float x, std::optional<std::vector<Key>> labels, bool hides = true) {
        engine::GameObject& object = engine::GameObject::Create(name);
        object.transform().SetPosition({x, 1.0f, 0.0f});
        if (labels) object.AddComponent<ObjectLabel>().labels = *labels;
        auto& destructible = object.AddComponent<Destructible>();
        // The effect on a child object, as scenes build it.
        engine::GameObject& effect = engine::GameObject::Create(name + "Effect", &object);
        auto& player = effect.AddComponent<engine::FeedbackPlayer>();
        player.AddFeedback<PopAndHide>();
        if (hides) player.AddFeedback<Hide>();
        // Copies the name, since the caller's string may be gone by the time the effect plays. An
        // object signalled twice is logged twice.
        player.onPlay.Add([this, name] { signals.push_back({name, engine::Time::time()}); });
        destructible.onDestroy = &player;
        return destructible;
    }

    MinigameEndInterstitialPhase& Phase(Action action) {
        auto& phase = engine::GameObject::Create("Phase").AddComponent<MinigameEndInterstitialPhase>();
        phase.phaseAction = action;
        return phase;
    }

    // Runs the phase to its end; the seconds it took.
    double Perform(MinigameEndInterstitialPhase& phase) {
        // One frame passes first so that the new components can start; the clock is read after it,
        // which makes the logged offsets count from the phase's own beginning.
        test.RunFrames(1);
        start = engine::Time::time();
        bool done = false;
        // Named: a coroutine lambda's captures live in the lambda object, which must outlive it.
        auto body = [&]() -> engine::Task<> {
            co_await phase.PerformPhase(nullptr);
            done = true;
        };
        body().Forget("test");
        std::function<bool()> finished = [&done] { return done; };
        // The limit makes a phase that never ends fail the test instead of hanging it.
        EXPECT_TRUE(test.RunUntil(finished, 600));
        return engine::Time::time() - start;
    }

    // Names in signal order with their times after the start, rounded to 0.1 s.
    std::vector<std::string> Order() const {
        std::vector<std::string> out;
        for (const auto& [name, time] : signals) {
            // Tenths of a second absorb the frame steps: a signal 1.19 s after the start gives
            // 11.9 and is written as 12.
            out.push_back(name + "@" + std::to_string(static_cast<int>(std::lround((time - start) * 10.0))));
        }
        return out;
    }

    engine::testing::TestEngine test;
    std::vector<std::pair<std::string, double>> signals;
    double start = 0.0;
};

// The extra set stands for the player whose turn it is. The cases show that it tightens a
// non-empty all-of list, but is ignored when only the any-of list, or no list, is set.
TEST_F(InterstitialTest, TheFiltersCombineAllOfAnyOfAndThePlayersLabel) {
    struct Case {
        const char* name;
        std::vector<Key> andList;
        std::vector<Key> orList;
        std::optional<std::vector<Key>> labels;
        std::optional<std::set<Key>> extra;
        bool matches;
    };
    const Case cases[] = {
        {"no filters match everything, even unlabelled", {}, {}, std::nullopt, std::set<Key>{Key::PlayerOne}, true},
        {"no label with a filter", {Key::Ball}, {}, std::nullopt, std::nullopt, false},
        {"all-of met", {Key::Ball, Key::Red}, {}, std::vector<Key>{Key::Red, Key::Ball}, std::nullopt, true},
        {"all-of missing one", {Key::Ball, Key::Red}, {}, std::vector<Key>{Key::Ball}, std::nullopt, false},
        {"all-of with the player", {Key::Ball}, {}, std::vector<Key>{Key::Ball, Key::PlayerOne}, std::set<Key>{Key::PlayerOne}, true},
        {"all-of with the other player", {Key::Ball}, {}, std::vector<Key>{Key::Ball, Key::PlayerTwo}, std::set<Key>{Key::PlayerOne}, false},
        {"any-of ignores the player", {}, {Key::Ball, Key::Red}, std::vector<Key>{Key::Red}, std::set<Key>{Key::PlayerOne}, true},
        {"any-of with none", {}, {Key::Ball}, std::vector<Key>{Key::Red}, std::nullopt, false},
        {"both lists", {Key::Ball}, {Key::Red, Key::Blue}, std::vector<Key>{Key::Ball, Key::Blue}, std::nullopt, true},
        {"both lists, any-of failing", {Key::Ball}, {Key::Red}, std::vector<Key>{Key::Ball, Key::Blue}, std::nullopt, false},
    };
    // One phase serves all cases: its lists are replaced each time, and MatchesFilters is handed
    // its object directly, so objects left from earlier cases do not matter.
    auto& phase = Phase(Action::DestroyInstant);
    for (const Case& c : cases) {
        phase.objectsToDestroyAnd = c.andList;
        phase.objectsToDestroyOr = c.orList;
        Destructible& object = Object(c.name, 0.0f, c.labels);
        EXPECT_EQ(phase.MatchesFilters(object, c.extra), c.matches) << c.name;
    }
}

// The parent has no label of its own, so the match can come only from the child, and it is lost
// when the child is switched off.
TEST_F(InterstitialTest, TheLabelMayComeFromAnActiveChildOnly) {
    auto& phase = Phase(Action::DestroyInstant);
    phase.objectsToDestroyOr = {Key::Ball};
    Destructible& object = Object("Parent", 0.0f, std::nullopt);
    engine::GameObject& child = engine::GameObject::Create("Child", &object.gameObject());
    child.AddComponent<ObjectLabel>().labels = {Key::Ball};
    EXPECT_TRUE(phase.MatchesFilters(object, std::nullopt));
    child.SetActive(false);
    EXPECT_FALSE(phase.MatchesFilters(object, std::nullopt));
}

// The objects are created out of position order, so the expected order can come only from sorting
// by x. The phase adds the player's label to the all-of list, which splits the balls between the
// two passes.
TEST_F(InterstitialTest, SequentialClearsPlayerOneLeftToRightThenPlayerTwoRightToLeft) {
    auto& phase = Phase(Action::DestroySequential);
    phase.objectsToDestroyAnd = {Key::Ball};
    Object("p1 at 3", 3.0f, std::vector<Key>{Key::Ball, Key::PlayerOne});
    Object("p1 at -5", -5.0f, std::vector<Key>{Key::Ball, Key::PlayerOne});
    Object("p2 at 2", 2.0f, std::vector<Key>{Key::Ball, Key::PlayerTwo});
    Object("p2 at 7", 7.0f, std::vector<Key>{Key::Ball, Key::PlayerTwo});
    Object("neither", 0.0f, std::vector<Key>{Key::Red});
    const double took = Perform(phase);
    // Player one: 0 and 0.2, done at 0.5; 0.5 s later player two: 1.0 and 1.2, done at 1.5.
    EXPECT_EQ(Order(), (std::vector<std::string>{"p1 at -5@0", "p1 at 3@2", "p2 at 7@10", "p2 at 2@12"}));
    // The last signal at 1.2 s plus the 0.3 s effect.
    EXPECT_NEAR(took, 1.5, 0.05);
}

// Player one's pass is empty and takes no time, yet the 0.5 s pause still follows, so the only
// signal comes at 0.5 s.
TEST_F(InterstitialTest, SequentialWithoutPlayerOneStillWaitsBeforePlayerTwo) {
    auto& phase = Phase(Action::DestroySequential);
    phase.objectsToDestroyAnd = {Key::Ball};
    Object("p2", 2.0f, std::vector<Key>{Key::Ball, Key::PlayerTwo});
    Perform(phase);
    EXPECT_EQ(Order(), (std::vector<std::string>{"p2@5"}));
}

// With no filters an object belongs to both players. The first pass signals at 0 and 0.2 and ends
// at 0.5; after the 0.5 s pause the second starts at 1.0 and finds only "left", as "right" has
// switched itself off.
TEST_F(InterstitialTest, WithoutFiltersSequentialSignalsAllThenTheSurvivorsBackwards) {
    auto& phase = Phase(Action::DestroySequential);
    Object("left", -1.0f, std::nullopt, false);   // stays after its effect
    Object("right", 1.0f, std::nullopt, true);    // hides after its effect
    Perform(phase);
    EXPECT_EQ(Order(), (std::vector<std::string>{"left@0", "right@2", "left@10"}))
        << "player two's list is made after the pause, of what is still active";
}

TEST_F(InterstitialTest, ParallelSignalsBothEndsAtOnceWithTheirOwnStagger) {
    auto& phase = Phase(Action::DestroyParallel);
    phase.objectsToDestroyOr = {Key::Ball};  // the player label is not required: both lists hold all
    Object("a", -4.0f, std::vector<Key>{Key::Ball}, false);
    Object("b", 0.0f, std::vector<Key>{Key::Ball}, false);
    Object("c", 4.0f, std::vector<Key>{Key::Ball}, false);
    const double took = Perform(phase);
    std::vector<std::string> order = Order();
    // Signals of the same moment come in no order worth fixing, so the log is compared sorted. "b"
    // lies in the middle and is reached from both ends at 0.2 s, hence its two equal entries.
    std::sort(order.begin(), order.end());
    // Each object twice: from the left at 0, 0.2, 0.4 and from the right at 0, 0.2, 0.4.
    EXPECT_EQ(order, (std::vector<std::string>{"a@0", "a@4", "b@2", "b@2", "c@0", "c@4"}));
    // The last signals at 0.4 s plus the 0.3 s effect.
    EXPECT_NEAR(took, 0.7, 0.05);
}

// Created from the highest x down, so creation order would give the reverse. Player two's pass
// asks for both player labels at once and finds nothing, which leaves five signals, the last at 4
// x 0.2 = 0.8 s.
TEST_F(InterstitialTest, FiveObjectsOfOnePlayerAreStaggeredByAFifthOfASecond) {
    auto& phase = Phase(Action::DestroySequential);
    phase.objectsToDestroyAnd = {Key::PlayerOne};
    for (int i = 4; i >= 0; --i) Object("n" + std::to_string(i), static_cast<float>(i), std::vector<Key>{Key::PlayerOne});
    Perform(phase);
    EXPECT_EQ(Order(), (std::vector<std::string>{"n0@0", "n1@2", "n2@4", "n3@6", "n4@8"}));
}

// There is no split by player and no stagger here: the all-of list alone selects "x" and "y", once
// each, and leaves "z" out.
TEST_F(InterstitialTest, InstantSignalsEveryMatchTogether) {
    auto& phase = Phase(Action::DestroyInstant);
    phase.objectsToDestroyAnd = {Key::PlayerTwo};
    Object("x", 5.0f, std::vector<Key>{Key::PlayerTwo});
    Object("y", -5.0f, std::vector<Key>{Key::PlayerTwo});
    Object("z", 0.0f, std::vector<Key>{Key::PlayerOne});
    const double took = Perform(phase);
    EXPECT_EQ(signals.size(), 2u);
    // The tolerance is far below a frame, so the signals must fall in the very frame in which the
    // phase begins.
    for (const auto& [name, time] : signals) EXPECT_NEAR(time - start, 0.0, 1e-9) << name;
    EXPECT_NEAR(took, 0.3, 0.05) << "done when the effects have finished";
}

TEST_F(InterstitialTest, DelayWaitsItsSeconds) {
    auto& phase = Phase(Action::Delay);
    phase.delaySeconds = 1.25f;
    // The tolerance leaves room for the wait to end on a frame rather than at the exact time.
    EXPECT_NEAR(Perform(phase), 1.25, 0.02);
    EXPECT_FALSE(phase.ShowDestroyPhaseActions());
}

// A trigger counts only while a step is waiting. The first one comes too early, so the step must
// still be open after 30 frames, and the second must end it within one frame.
TEST_F(InterstitialTest, AManualStepEndsOnTheNextTriggerOnly) {
    auto& phase = Phase(Action::Manual);
    phase.TriggerManualPhaseComplete();  // before the step: not remembered
    bool done = false;
    auto body = [&]() -> engine::Task<> {
        co_await phase.PerformPhase(nullptr);
        done = true;
    };
    auto task = body();
    test.RunFrames(30);
    EXPECT_FALSE(done);
    phase.TriggerManualPhaseComplete();
    test.RunFrames(1);
    EXPECT_TRUE(done);

    // The event belongs to the Manual action: on a Delay phase the same call must raise nothing.
    auto& other = Phase(Action::Delay);
    int raised = 0;
    other.onManualTriggered.Add([&raised] { ++raised; });
    other.TriggerManualPhaseComplete();
    EXPECT_EQ(raised, 0) << "not a Manual step";
}

// Destroying the phase's object must end a waiting step, which otherwise only a trigger would do.
TEST_F(InterstitialTest, AManualStepIsCancelledWhenThePhaseIsDestroyed) {
    auto& phase = Phase(Action::Manual);
    // Turns a cancellation into a bool result, so the await below yields true instead of throwing.
    auto task = engine::SuppressCancellationThrow(phase.PerformPhase(nullptr));
    bool cancelled = false, done = false;
    auto body = [&]() -> engine::Task<> {
        cancelled = co_await task;
        done = true;
    };
    auto watch = body();
    engine::Destroy(&phase.gameObject());
    test.RunFrames(2);
    // Checked apart from the flag, to tell a wait that never ended from one that ended without
    // being cancelled.
    EXPECT_TRUE(done);
    EXPECT_TRUE(cancelled);
}

TEST_F(InterstitialTest, AnActionOutsideTheListIsAnError) {
    // The cast makes a value that no enumerator has, to reach the path for unknown actions.
    auto& phase = Phase(static_cast<Action>(9));
    // The call itself must not throw: the error is kept in the task and surfaces where the task is
    // awaited, so the try block sits around the co_await.
    auto task = phase.PerformPhase(nullptr);
    bool threw = false;
    auto body = [&]() -> engine::Task<> {
        try {
            co_await task;
        } catch (const std::out_of_range&) {
            threw = true;
        }
    };
    auto watch = body();
    test.RunFrames(1);
    EXPECT_TRUE(threw);
}

}  // namespace
}  // namespace Fizzmoor::Common
