/*
 * Pins down the behaviour of easing curves, single tweens, sequences and the lookups by target and
 * id. Tests build a tween over a transform or over a getter and setter on a local variable,
 * advance a TestEngine by a fixed step, and compare the value with the one worked out from elapsed
 * time. Most use linear easing so that progress equals the share of the duration. Routines
 * awaiting a tween are covered too, both when it finishes and when it is killed or the engine goes
 * away under it.
 */
#include "engine/anim/TweenManager.h"
#include "engine/anim/Tweens.h"
#include "engine/testing/TestEngine.h"
#include "engine/time/Time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace engine::testing {
namespace {

// Frame length exact in binary, so sums of frames hit tween ends exactly.
constexpr double kTweenStep = 0.125;

// Loads a scene holding one object and hands out a reference to it. The pointer is dereferenced
// straight after LoadScene, so this relies on the setup callback having run by then. The reference
// is good only while the object lives.
GameObject& MakeObject(TestEngine& test, const std::string& name = "mover") {
    GameObject* object = nullptr;
    test.LoadScene([&](Scene& scene) { object = &scene.CreateGameObject(name); });
    return *object;
}

TEST(EaseTest, EndsAreExactAndKnownMidpointsHold) {
    // The cast walks the enum from 0 to InOutBounce, so its values must stay contiguous and
    // InOutBounce must stay last; an ease added after it would not be checked here.
    for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
        auto ease = static_cast<Ease>(i);
        EXPECT_FLOAT_EQ(EvaluateEase(ease, 0.0f), 0.0f) << EaseName(ease);
        EXPECT_FLOAT_EQ(EvaluateEase(ease, 1.0f), 1.0f) << EaseName(ease);
        EXPECT_EQ(ParseEase(EaseName(ease)), ease) << EaseName(ease);
    }
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // The in-out curves are sampled off centre, since their midpoint is 0.5 whatever the power.
    // InOutQuad at 0.25 is 2 * 0.25^2 = 0.125, and at 0.75 it mirrors that: 1 - 0.125 = 0.875.
    const Case cases[] = {
        {Ease::Linear, 0.25f, 0.25f},    {Ease::InQuad, 0.5f, 0.25f},     {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f}, {Ease::InOutQuad, 0.75f, 0.875f}, {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},  {Ease::InOutCubic, 0.25f, 0.0625f}, {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::InQuart, 0.5f, 0.0625f},  {Ease::OutBounce, 0.5f, 0.765625f},
    };
    for (const auto& c : cases) EXPECT_NEAR(EvaluateEase(c.ease, c.t), c.expected, 1e-5f) << EaseName(c.ease);
    EXPECT_GT(EvaluateEase(Ease::OutBack, 0.7f), 1.0f) << "out-back overshoots";
    EXPECT_LT(EvaluateEase(Ease::InBack, 0.2f), 0.0f) << "in-back pulls back first";
    EXPECT_GT(EvaluateEase(Ease::OutElastic, 0.1f), 1.0f) << "out-elastic overshoots";
    EXPECT_FALSE(ParseEase("Bouncy").has_value());
    // Without the clamp the square of 2 would give 4.
    EXPECT_FLOAT_EQ(EvaluateEase(Ease::InQuad, 2.0f), 1.0f) << "progress is clamped";
}

TEST(TweenTest, MoveRunsToItsEndWithTheManualClockAndIsThenKilled) {
    TestEngine test;
    GameObject& object = MakeObject(test);
    object.transform().SetPosition({0, 0, 0});
    auto tween = Tweens::Move(object.transform(), {10, 0, 0}, 1.0f);
    tween->SetEase(Ease::Linear).SetId("move");
    int completed = 0;
    tween->OnComplete([&] { ++completed; });

    EXPECT_FLOAT_EQ(object.transform().position().x, 0.0f) << "nothing moves before the first update";
    // Four frames are 0.5 s of the 1 s move, hence 5 of 10 units; the next four land exactly on
    // the end.
    test.RunFrames(4, kTweenStep);
    EXPECT_FLOAT_EQ(object.transform().position().x, 5.0f);
    EXPECT_TRUE(tween->IsPlaying());
    test.RunFrames(4, kTweenStep);
    EXPECT_FLOAT_EQ(object.transform().position().x, 10.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(tween->IsComplete());
    EXPECT_FALSE(tween->IsActive()) << "auto-kill";
    EXPECT_TRUE(Tweens::TweensById("move").empty());
    // Further frames must not complete the tween a second time. The shared pointer held here keeps
    // it readable after the auto-kill.
    test.RunFrames(4, kTweenStep);
    EXPECT_EQ(completed, 1);
}

TEST(TweenTest, StartValueIsReadWhenTheTweenStartsAfterItsDelay) {
    TestEngine test;
    GameObject& object = MakeObject(test);
    auto tween = Tweens::LocalMoveX(object.transform(), 4.0f, 1.0f);
    tween->SetEase(Ease::Linear).SetDelay(0.5f);
    test.RunFrames(2, kTweenStep);
    // The tween must pick up this 2 as its start. Half of the way from 2 to 4 is 3, while a start
    // taken at creation, when x was 0, would give 2 in the last check.
    object.transform().SetLocalPosition({2, 0, 0});  // moved during the delay
    test.RunFrames(2, kTweenStep);
    EXPECT_FLOAT_EQ(object.transform().localPosition().x, 2.0f) << "delay over, tween just started";
    test.RunFrames(4, kTweenStep);
    EXPECT_FLOAT_EQ(object.transform().localPosition().x, 3.0f);
}

TEST(TweenTest, RestartAndRewindIncludeTheDelay) {
    TestEngine test;
    GameObject& object = MakeObject(test);
    float value = 0.0f;
    auto tween = Tweens::Fade(&object, [&] { return value; }, [&](float v) { value = v; }, 1.0f, 0.5f);
    // Delay and fade together take 0.75 s, which is six frames. Auto-kill is off because the
    // finished tween is restarted and rewound below.
    tween->SetEase(Ease::Linear).SetDelay(0.25f).SetAutoKill(false);
    test.RunFrames(6, kTweenStep);
    EXPECT_FLOAT_EQ(value, 1.0f);
    EXPECT_TRUE(tween->IsComplete());

    tween->Restart();
    EXPECT_FLOAT_EQ(value, 0.0f) << "restart shows the start at once";
    test.RunFrames(2, kTweenStep);
    EXPECT_FLOAT_EQ(value, 0.0f) << "and waits the delay again";
    test.RunFrames(2, kTweenStep);
    EXPECT_FLOAT_EQ(value, 0.5f);

    tween->Rewind();
    EXPECT_FLOAT_EQ(value, 0.0f);
    EXPECT_FALSE(tween->IsPlaying());
    test.RunFrames(4, kTweenStep);
    EXPECT_FLOAT_EQ(value, 0.0f) << "a rewound tween stays paused";
    // The delay uses up the first two frames; the third is 0.125 s into the 0.5 s fade, which
    // gives 0.25.
    tween->Play();
    test.RunFrames(2, kTweenStep);
    EXPECT_FLOAT_EQ(value, 0.0f) << "rewind included the delay";
    test.RunFrames(1, kTweenStep);
    EXPECT_FLOAT_EQ(value, 0.25f);

    // One frame is enough to tell the two restarts apart: with the delay the value would still be
    // 0 here.
    tween->Restart(false);
    test.RunFrames(1, kTweenStep);
    EXPECT_FLOAT_EQ(value, 0.25f) << "restart without the delay";
}

// Waits for the fade to end, turns it round and waits until it is back at its start. The tween is
// passed by value, so the routine's frame shares ownership of it across both waits; the log is a
// reference and must outlive the routine.
Task<> AwaitFade(std::shared_ptr<Tweener> tween, std::vector<std::string>& log) {
    co_await tween->AsyncWaitForCompletion();
    log.push_back("shown");
    tween->PlayBackwards();
    co_await tween->AsyncWaitForRewind();
    log.push_back("hidden");
}

TEST(TweenTest, ReusablePausedFadePlaysForwardAndBackwardAndIsAwaitable) {
    TestEngine test;
    GameObject& object = MakeObject(test);
    float alpha = 0.0f;
    auto fade = Tweens::Fade(&object, [&] { return alpha; }, [&](float v) { alpha = v; }, 1.0f, 0.5f);
    // Paused before any frame runs, so the routine below is already waiting when playback begins.
    // Auto-kill must be off, or the fade would be gone before it could play backwards.
    fade->SetEase(Ease::Linear).SetAutoKill(false).Pause();
    std::vector<std::string> log;
    Task<> routine = AwaitFade(fade, log);
    test.RunFrames(3, kTweenStep);
    EXPECT_FLOAT_EQ(alpha, 0.0f) << "paused";
    fade->PlayForward();
    test.RunFrames(4, kTweenStep);
    EXPECT_FLOAT_EQ(alpha, 1.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"shown"}));
    // The routine has already called PlayBackwards within the frame that completed the fade, so no
    // frame is lost: two frames take alpha from 1 to 0.5.
    test.RunFrames(2, kTweenStep);
    EXPECT_FLOAT_EQ(alpha, 0.5f) << "backwards";
    test.RunFrames(2, kTweenStep);
    EXPECT_FLOAT_EQ(alpha, 0.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"shown", "hidden"}));
    EXPECT_TRUE(routine.IsCompleted());
    EXPECT_TRUE(fade->IsActive()) << "not auto-killed";
    fade->Kill();
}

// Turns the two ways the wait can end into flags that a test can read. A killed tween shows up as
// OperationCanceledException, which is caught here so that the task itself ends normally. Both
// flags are references and must outlive the routine.
Task<> AwaitCompletion(TweenPtr tween, bool& cancelled, bool& finished) {
    try {
        co_await tween->AsyncWaitForCompletion();
        finished = true;
    } catch (const OperationCanceledException&) {
        cancelled = true;
    }
}

TEST(TweenTest, DestroyingTheTargetKillsTheTweenAndCancelsItsAwaiters) {
    TestEngine test;
    GameObject& object = MakeObject(test);
    int writes = 0;
    float alpha = 1.0f;
    auto fade = Tweens::Fade(&object, [&] { return alpha; }, [&](float v) { alpha = v; ++writes; }, 0.0f, 1.0f);
    bool killed = false;
    fade->OnKill([&] { killed = true; });
    bool cancelled = false, finished = false;
    Task<> routine = AwaitCompletion(fade, cancelled, finished);
    test.RunFrames(2, kTweenStep);
    // The handle reports when the object is really gone. The plain reference must not be used
    // after that, so the checks below touch only the handle, the tween and locals.
    Ref<GameObject> handle(&object);
    Destroy(&object);
    test.RunFrames(1, kTweenStep);  // the object ends at the end of this frame
    ASSERT_FALSE(handle);
    // Counted only after the destroying frame, because the object is still alive during that frame
    // and may still be written.
    int writesBefore = writes;
    test.RunFrames(3, kTweenStep);
    EXPECT_EQ(writes, writesBefore) << "a destroyed target is never written";
    EXPECT_TRUE(killed);
    EXPECT_FALSE(fade->IsActive());
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(finished);
    EXPECT_TRUE(routine.IsCompleted());
}

TEST(TweenTest, EngineTeardownEndsRoutinesAwaitingAnEndlessTween) {
    // The flags and the task are declared outside the inner block so that they outlive the engine,
    // whose destruction is what ends the wait. The tween loops without end, so completion could
    // not end it.
    bool cancelled = false, finished = false;
    Task<> routine;
    {
        TestEngine test;
        GameObject& object = MakeObject(test);
        auto spin = Tweens::LocalRotate(object.transform(), {0, 0, 360}, 1.0f, RotateMode::FastBeyond360);
        spin->SetLoops(-1);
        routine = AwaitCompletion(spin, cancelled, finished);
        test.RunFrames(2, kTweenStep);
    }
    EXPECT_TRUE(routine.IsCompleted()) << "not left hanging (nor leaked)";
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(finished);
}

TEST(TweenTest, AHugeStepOfAnEndlessYoyoStaysInRange) {
    TestEngine test;
    GameObject& object = MakeObject(test);
    float value = 0.0f;
    auto tween = Tweens::To<float>([&] { return value; }, [&](float v) { value = v; }, 1.0f, 1.0f, &object);
    tween->SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
    // Update is called directly, past the frame loop, with a step no real frame would have. With
    // loops of 1 s this spans about 1e30 of them, far more than a 64-bit integer can count, yet
    // the value must stay finite and between 0 and 1.
    tween->Update(1e30f, 1e30f);
    EXPECT_TRUE(std::isfinite(value));
    EXPECT_GE(value, 0.0f);
    EXPECT_LE(value, 1.0f);
    tween->Kill();
}

TEST(TweenTest, YoyoAndRestartLoops) {
    TestEngine test;
    GameObject& object = MakeObject(test);
    float fill = 0.0f;
    // A yoyo loop is one way only: 2 s up, then 2 s down. The fill is therefore 0.5 at 1 s, 1 at 2
    // s, 0.5 again at 3 s and 0 at 4 s. InOutSine is symmetric, so its midpoints are exact halves.
    auto yoyo = Tweens::To<float>([&] { return fill; }, [&](float v) { fill = v; }, 1.0f, 2.0f, &object);
    yoyo->SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
    object.transform().SetLocalEulerAngles({0, 0, 0});
    auto spin = Tweens::LocalRotate(object.transform(), {0, 0, -360}, 1.0f, RotateMode::FastBeyond360);
    spin->SetEase(Ease::Linear).SetLoops(-1, LoopType::Restart);
    int turns = 0;
    spin->OnStepComplete([&] { ++turns; });

    test.RunFrames(8, kTweenStep);  // 1 s
    EXPECT_NEAR(fill, 0.5f, 1e-5f);
    EXPECT_EQ(turns, 1);
    test.RunFrames(2, kTweenStep);  // 1.25 s: a quarter turn into the second one
    // At 1.25 s the second turn is a quarter done: 0.25 * -360 = -90 degrees, which takes the x
    // axis to -y. Rotating a vector avoids comparing angles, which can be written in several equal
    // ways.
    glm::vec3 right = object.transform().localRotation() * glm::vec3(1, 0, 0);
    EXPECT_NEAR(right.x, 0.0f, 1e-4f);
    EXPECT_NEAR(right.y, -1.0f, 1e-4f) << "turning clockwise about the view axis";
    test.RunFrames(6, kTweenStep);  // 2 s
    EXPECT_NEAR(fill, 1.0f, 1e-5f);
    test.RunFrames(8, kTweenStep);  // 3 s: on the way back
    EXPECT_NEAR(fill, 0.5f, 1e-5f);
    test.RunFrames(8, kTweenStep);  // 4 s
    EXPECT_NEAR(fill, 0.0f, 1e-5f);
    EXPECT_EQ(turns, 4);
    EXPECT_TRUE(yoyo->IsPlaying()) << "endless";
    // The count covers the yoyo, which animates a local but names the object as its target, and
    // the rotation.
    EXPECT_EQ(Tweens::Kill(&object), 2);
}

TEST(TweenTest, SequencePlacesTweensAndCallbacksOnOneTimeline) {
    TestEngine test;
    GameObject& object = MakeObject(test);
    std::vector<std::string> log;
    float a = 0.0f, b = 0.0f, c = 0.0f;
    auto sequence = Tweens::Sequence();
    auto ta = Tweens::To<float>([&] { return a; }, [&](float v) { a = v; }, 1.0f, 0.5f);
    auto tb = Tweens::To<float>([&] { return b; }, [&](float v) { b = v; }, 1.0f, 0.5f);
    auto tc = Tweens::To<float>([&] { return c; }, [&](float v) { c = v; }, 1.0f, 0.25f);
    for (auto* t : {ta.get(), tb.get(), tc.get()}) t->SetEase(Ease::Linear);
    // Append starts at the current end and Join starts with the tween appended before it. So a and
    // b run from 0 to 0.5 s, the interval lasts until 0.75 s, "middle" sits there, and c runs from
    // 0.75 to 1 s. InsertCallback takes an absolute time, so "quarter" fires at 0.25 s although it
    // is added last, and the length stays 1 s.
    sequence->AppendCallback([&] { log.push_back("start"); })
        .Append(ta)
        .Join(tb)
        .AppendInterval(0.25f)
        .AppendCallback([&] { log.push_back("middle"); })
        .Append(tc)
        .InsertCallback(0.25f, [&] { log.push_back("quarter"); });
    sequence->SetTarget(&object).SetId("seq").OnComplete([&] { log.push_back("done"); });
    EXPECT_FLOAT_EQ(sequence->Duration(), 1.0f);
    EXPECT_TRUE(Tweens::TweensById("").empty()) << "nested tweens are not looked up on their own";

    test.RunFrames(2, kTweenStep);
    EXPECT_FLOAT_EQ(a, 0.5f);
    EXPECT_FLOAT_EQ(b, 0.5f) << "joined";
    EXPECT_FLOAT_EQ(c, 0.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "quarter"}));
    // The time is now exactly where c begins, so it still shows its start value.
    test.RunFrames(4, kTweenStep);  // 0.75 s
    EXPECT_FLOAT_EQ(a, 1.0f);
    EXPECT_FLOAT_EQ(c, 0.0f) << "after the interval";
    test.RunFrames(2, kTweenStep);
    EXPECT_FLOAT_EQ(c, 1.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "quarter", "middle", "done"}));
    EXPECT_FALSE(sequence->IsActive());
    EXPECT_FALSE(ta->IsActive()) << "killing a sequence kills its tweens";
}

TEST(SequenceTest, RestartShowsTheStartAndReplaysCallbacksFromTimeZero) {
    TestEngine test;
    GameObject& object = MakeObject(test);
    std::vector<std::string> log;
    float a = 0.0f;
    auto fill = Tweens::To<float>([&] { return a; }, [&](float v) { a = v; }, 1.0f, 0.5f, &object);
    fill->SetEase(Ease::Linear);
    auto sequence = Tweens::Sequence();
    sequence->AppendCallback([&] { log.push_back("start"); }).Append(fill).AppendCallback([&] { log.push_back("end"); });
    sequence->SetAutoKill(false);
    test.RunFrames(4, kTweenStep);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "end"}));
    // Restart puts the nested tween back to 0 at once. The following two frames reach 0.25 s, past
    // the callback at 0 but short of the one at 0.5 s, so only "start" is logged again.
    sequence->Restart();
    EXPECT_FLOAT_EQ(a, 0.0f);
    test.RunFrames(2, kTweenStep);
    EXPECT_FLOAT_EQ(a, 0.5f);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "end", "start"}));
    sequence->Kill();
}

TEST(TweenTest, LoopingSequenceReplaysItsCallbacks) {
    TestEngine test;
    GameObject& object = MakeObject(test);
    float alpha = 1.0f;
    int blinks = 0;
    auto sequence = Tweens::Sequence();
    // One loop lasts 1 s: down to 0.2, the callback at 0.5 s, then back up to 1. No ease is set,
    // so the checks fall only where a fade ends, at 1 s and 1.5 s, where the curve does not
    // matter.
    sequence->Append(Tweens::Fade(&object, [&] { return alpha; }, [&](float v) { alpha = v; }, 0.2f, 0.5f))
        .AppendCallback([&] { ++blinks; })
        .Append(Tweens::Fade(&object, [&] { return alpha; }, [&](float v) { alpha = v; }, 1.0f, 0.5f));
    sequence->SetLoops(-1);
    test.RunFrames(8, kTweenStep);
    EXPECT_EQ(blinks, 1);
    EXPECT_NEAR(alpha, 1.0f, 1e-5f);
    test.RunFrames(4, kTweenStep);
    EXPECT_EQ(blinks, 2);
    EXPECT_NEAR(alpha, 0.2f, 1e-5f) << "the second loop starts from the first fade's start again";
    // Ends the endless sequence while the locals its lambdas refer to still exist.
    sequence->Kill();
}

TEST(TweenTest, UnscaledTweensIgnoreTheTimeScale) {
    TestEngine test;
    GameObject& object = MakeObject(test);
    float scaled = 0.0f, unscaled = 0.0f;
    Tweens::To<float>([&] { return scaled; }, [&](float v) { scaled = v; }, 1.0f, 1.0f, &object)->SetEase(Ease::Linear);
    Tweens::To<float>([&] { return unscaled; }, [&](float v) { unscaled = v; }, 1.0f, 1.0f, &object)
        ->SetEase(Ease::Linear)
        .SetUpdate(true);
    Time::SetTimeScale(0.0f);
    test.RunFrames(4, kTweenStep);
    // The scale is set through a static call, so it is put back before the checks and does not
    // stay at 0 for whatever runs next.
    Time::SetTimeScale(1.0f);
    EXPECT_FLOAT_EQ(scaled, 0.0f);
    EXPECT_FLOAT_EQ(unscaled, 0.5f);
}

TEST(TweenTest, LookupByTargetAndIdAndControlById) {
    TestEngine test;
    GameObject& object = MakeObject(test);
    // MakeObject loads a scene of its own, so the second object is added to the scene that is
    // already active.
    GameObject& other = test.scenes().GetActiveScene()->CreateGameObject("other");
    auto show = Tweens::Scale(object.transform(), 2.0f, 1.0f);
    show->SetId("showTransition").SetAutoKill(false).Pause();
    auto hide = Tweens::Scale(object.transform(), 0.0f, 1.0f);
    hide->SetId("hideTransition").SetAutoKill(false).Pause();
    Tweens::Scale(other.transform(), 3.0f, 1.0f)->SetId("showTransition");

    EXPECT_EQ(Tweens::Find(&object, "hideTransition"), hide);
    EXPECT_EQ(Tweens::Find(&object, "HideTransition"), nullptr) << "ids compare exactly";
    EXPECT_EQ(Tweens::Find(&object, "missing"), nullptr);
    EXPECT_EQ(Tweens::TweensOfTarget(&object).size(), 2u);
    EXPECT_TRUE(Tweens::TweensOfTarget(&object, true).empty()) << "both paused";
    EXPECT_EQ(Tweens::TweensById("showTransition").size(), 2u);
    EXPECT_EQ(Tweens::PlayById("nothingCarriesThis"), 0);

    // Both carriers of the id count, the paused one included. The tween on the other object is
    // then auto-killed, while the one with auto-kill off stays, which is why the rewind below
    // reaches just one.
    EXPECT_EQ(Tweens::CompleteById("showTransition"), 2);
    EXPECT_FLOAT_EQ(object.transform().localScale().x, 2.0f);
    EXPECT_FLOAT_EQ(other.transform().localScale().x, 3.0f);
    EXPECT_EQ(Tweens::TweensById("showTransition").size(), 1u) << "the auto-killed one is gone";
    EXPECT_EQ(Tweens::RewindById("showTransition"), 1);
    EXPECT_FLOAT_EQ(object.transform().localScale().x, 1.0f);
    EXPECT_EQ(Tweens::KillById("hideTransition"), 1);
    EXPECT_EQ(Tweens::Find(&object, "hideTransition"), nullptr);
}

TEST(TweenTest, RelativeFromMoveAndCounterAndPunch) {
    TestEngine test;
    GameObject& object = MakeObject(test);
    object.transform().SetPosition({1, 1, 0});
    auto move = Tweens::Move(object.transform(), {300, 300, 0}, 1.0f);
    // Relative adds the object's position to the target, 1 + 300 = 301, and From swaps the ends:
    // the move runs from 301 back to 1.
    move->SetRelative().From();
    EXPECT_FLOAT_EQ(object.transform().position().x, 301.0f) << "a from tween shows its start at once";

    std::vector<int> counts;
    Tweens::Counter(&object, 0, 10, 1.0f, [&](int v) { counts.push_back(v); })->SetEase(Ease::Linear);

    GameObject& punched = test.scenes().GetActiveScene()->CreateGameObject("punched");
    float peak = 1.0f;
    // The scale is back at 1 when the punch ends, so the largest value has to be caught while it
    // runs.
    Tweens::PunchScale(punched.transform(), {0.5f, 0.5f, 0}, 1.0f, 2, 1.0f)->OnUpdate([&] {
        peak = std::max(peak, punched.transform().localScale().x);
    });
    test.RunFrames(8, kTweenStep);
    EXPECT_FLOAT_EQ(object.transform().position().x, 1.0f);
    EXPECT_FLOAT_EQ(object.transform().position().y, 1.0f);
    ASSERT_FALSE(counts.empty());
    EXPECT_EQ(counts.back(), 10);
    // The raw values are 1.25, 2.5 and 3.75 on the first three frames, each giving a new whole
    // number, so index and frame agree. Cutting off the fraction would give 3 at the third; the
    // tie at 2.5 is left unchecked.
    EXPECT_EQ(counts[0], 1) << "1.25 at 0.125 s: rounded to the nearest whole number";
    EXPECT_EQ(counts[2], 4) << "3.75 at 0.375 s";
    EXPECT_GT(peak, 1.2f);
    EXPECT_FLOAT_EQ(punched.transform().localScale().x, 1.0f) << "a punch ends where it started";
    EXPECT_FLOAT_EQ(punched.transform().localScale().z, 1.0f);
}

TEST(TweenTest, KillWithCompleteAndCallbacksThatKillOtherTweens) {
    TestEngine test;
    GameObject& object = MakeObject(test);
    float x = 0.0f, y = 0.0f;
    auto first = Tweens::To<float>([&] { return x; }, [&](float v) { x = v; }, 1.0f, 1.0f, &object);
    auto second = Tweens::To<float>([&] { return y; }, [&](float v) { y = v; }, 1.0f, 1.0f, &object);
    // On the second frame x reaches 0.25 and this callback kills the other tween in the middle of
    // an update, so the update has to cope with tweens ending while it runs.
    first->SetEase(Ease::Linear).OnUpdate([&] {
        if (x >= 0.25f) second->Kill();
    });
    test.RunFrames(2, kTweenStep);
    EXPECT_FALSE(second->IsActive());
    // Stored rather than written as a number, because it depends on whether the second tween was
    // updated before it was killed.
    float frozen = y;
    first->Kill(true);
    EXPECT_FLOAT_EQ(x, 1.0f) << "kill with complete jumps to the end";
    EXPECT_TRUE(first->IsComplete());
    test.RunFrames(2, kTweenStep);
    EXPECT_FLOAT_EQ(y, frozen);
    EXPECT_TRUE(Tweens::TweensOfTarget(&object).empty());
}

}  // namespace
}  // namespace engine::testing
