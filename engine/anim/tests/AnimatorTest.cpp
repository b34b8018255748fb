/*
 * Drives an Animator frame by frame through a controller built from JSON and checks its states,
 * events and hooks, then feeds the JSON loader broken input. The fixture loads a scene with one
 * object carrying an event log and the animator. Tests change parameters, speed or state, run a
 * number of fixed steps and compare what was recorded. Expected times are frame counts multiplied
 * by the step, so altering the step or a clip length shifts the expected values. The loader tests
 * need no scene.
 */
#include "engine/anim/AnimationEventReceiver.h"
#include "engine/anim/Animator.h"
#include "engine/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine::testing {
namespace {

// An eighth of a second is exact in binary, so repeated sums land precisely on event times such as
// 0.25 and 0.5 s and the frame on which an event fires is certain.
constexpr double kAnimatorStep = 0.125;

// Shared by the animator tests, which depend on its details. Idle lists its 0.5 s event before the
// one at 0, though they must fire in time order. Run reuses the Idle clip at double speed, Lay and
// Dead do not loop, and Dead has no way out, so it can show what happens past a clip's end.
constexpr const char* kChicken = R"({
  "name": "Chicken",
  "parameters": [
    {"name": "TurnToBack", "type": "Bool"},
    {"name": "LayEgg", "type": "Trigger"},
    {"name": "health", "type": "Int", "default": 3},
    {"name": "speedX", "type": "Float", "default": 0.5}
  ],
  "clips": [
    {"name": "Idle", "length": 1.0, "frameRate": 30, "loop": true,
     "events": [{"time": 0.5, "function": "OnAnimationEventTriggeredWithName", "string": "TurnBackIdle"},
                {"time": 0.0, "function": "OnLoopStart"}]},
    {"name": "Lay", "length": 0.5, "frameRate": 24,
     "events": [{"time": 0.25, "function": "OnAnimationEventTriggeredWithName", "string": "SpawnEgg"}]},
    {"name": "Dead", "length": 0.25}
  ],
  "states": [
    {"name": "Idle", "clip": "Idle"},
    {"name": "Lay", "clip": "Lay", "tag": "busy"},
    {"name": "Dead", "clip": "Dead"},
    {"name": "Run", "clip": "Idle", "speed": 2}
  ],
  "transitions": [
    {"from": "Idle", "to": "Lay", "conditions": [{"parameter": "LayEgg", "mode": "If"}]},
    {"from": "Lay", "to": "Idle", "hasExitTime": true, "exitTime": 1.0},
    {"from": "Idle", "to": "Run", "conditions": [{"parameter": "speedX", "mode": "Greater", "threshold": 1.0}]},
    {"from": "Any State", "to": "Dead", "conditions": [{"parameter": "health", "mode": "Equals", "threshold": 0}]}
  ]
})";

// Takes the chicken's events, as a game component would.
class EventLog : public Component, public AnimationEventReceiver {
public:
    EventLog() {
        RegisterAnimationEvent("OnAnimationEventTriggeredWithName",
                               [this](const AnimationEvent& e) { names.push_back(e.stringParameter); });
        // This event carries no string, so a fixed word marks it in the same list, which keeps the
        // order of both kinds visible.
        RegisterAnimationEvent("OnLoopStart", [this](const AnimationEvent&) { names.push_back("loop"); });
    }
    std::vector<std::string> names;
};

// Records a state's hooks with the normalised time each saw.
class Hooks : public AnimatorStateBehaviour {
public:
    // Enter and exit share one log so their order can be compared; updates go to a separate list,
    // or they would swamp it.
    void OnStateEnter(Animator&, const AnimatorStateInfo& s) override { log.push_back("enter " + s.name); }
    void OnStateUpdate(Animator&, const AnimatorStateInfo& s) override { times.push_back(s.normalizedTime); }
    void OnStateExit(Animator&, const AnimatorStateInfo& s) override { log.push_back("exit " + s.name); }
    std::vector<std::string> log;
    std::vector<float> times;
};

class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        controller = AnimatorController::FromJson(std::string_view(kChicken));
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use the
        // pointers below without checking them.
        ASSERT_NE(controller, nullptr);
        test.LoadScene([&](Scene& scene) {
            GameObject& chicken = scene.CreateGameObject("chicken");
            events = &chicken.AddComponent<EventLog>();
            animator = &chicken.AddComponent<Animator>();
            animator->SetController(controller);
        });
    }
    std::string State() const { return animator->GetCurrentAnimatorStateInfo().name; }

    TestEngine test;
    std::shared_ptr<AnimatorController> controller;
    // Plain pointers to components owned by the scene's object; they hold only while that
    // component exists.
    Animator* animator = nullptr;
    EventLog* events = nullptr;
};

TEST_F(AnimatorTest, FiresNamedEventsAtTheirClipTimesAndFollowsATriggerTransition) {
    test.RunFrames(3, kAnimatorStep);  // 0.375 s of Idle
    EXPECT_EQ(events->names, (std::vector<std::string>{"loop"})) << "an event at time 0 fires as the state starts";
    test.RunFrames(1, kAnimatorStep);  // 0.5 s
    EXPECT_EQ(events->names, (std::vector<std::string>{"loop", "TurnBackIdle"}));

    animator->SetTrigger("LayEgg");
    // The switch uses up this frame, so the time in Lay counts from the next one: two frames reach
    // the egg event at 0.25 s and two more the end at 0.5 s.
    test.RunFrames(1, kAnimatorStep);
    EXPECT_EQ(State(), "Lay");
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsTag("busy"));
    test.RunFrames(2, kAnimatorStep);  // 0.25 s into Lay
    EXPECT_EQ(events->names.back(), "SpawnEgg");
    test.RunFrames(2, kAnimatorStep);  // the clip's end
    EXPECT_EQ(State(), "Idle") << "exit time 1 leaves at the clip's end";
    // A trigger left set would send Idle straight back to Lay. These 0.5 s also bring the second
    // TurnBackIdle expected below.
    test.RunFrames(4, kAnimatorStep);
    EXPECT_EQ(State(), "Idle") << "the trigger was used up by the transition";
    EXPECT_EQ(events->names,
              (std::vector<std::string>{"loop", "TurnBackIdle", "SpawnEgg", "loop", "TurnBackIdle"}));
}

TEST_F(AnimatorTest, LoopingEventsRepeatAndSpeedScalesTime) {
    animator->SetSpeed(2.0f);
    test.RunFrames(8, kAnimatorStep);  // 1 s at double speed: two loops of Idle and the start of a third
    EXPECT_EQ(events->names, (std::vector<std::string>{"loop", "TurnBackIdle", "loop", "TurnBackIdle", "loop"}));
    // Normalised time keeps counting whole loops instead of wrapping: 8 * 0.125 s * 2 is 2 s of a
    // 1 s clip. Landing exactly on 2.0 is also why a third "loop" has fired.
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo().normalizedTime, 2.0f);

    animator->SetSpeed(0.0f);
    test.RunFrames(4, kAnimatorStep);
    EXPECT_EQ(events->names.size(), 5u) << "speed 0 freezes";
    // Speed returns to 1 first, so only the disabling can be what holds the clock still.
    animator->SetSpeed(1.0f);
    animator->SetEnabled(false);
    test.RunFrames(8, kAnimatorStep);
    EXPECT_EQ(events->names.size(), 5u) << "a disabled animator does not run";
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo().normalizedTime, 2.0f);
    animator->SetEnabled(true);
    // Time resumes from 2.0, and four frames bring it to 2.5, the middle of the third loop.
    test.RunFrames(4, kAnimatorStep);
    EXPECT_EQ(events->names.back(), "TurnBackIdle");

    animator->SetFloat("speedX", 1.5f);
    test.RunFrames(1, kAnimatorStep);
    EXPECT_EQ(State(), "Run");
    // Two frames are 0.25 s; at the state's speed 2 that is 0.5 s of the 1 s Idle clip.
    test.RunFrames(2, kAnimatorStep);
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo().normalizedTime, 0.5f) << "the state's own speed 2";
}

TEST_F(AnimatorTest, PlayAtNormalisedTimeRunsStateHooksAndSkipsEarlierEvents) {
    auto hooks = std::make_shared<Hooks>();
    animator->AddStateBehaviour("Lay", hooks);
    // 0.6 of the 0.5 s clip is 0.3 s, just past the egg event at 0.25 s.
    animator->Play("Lay", 0, 0.6f);
    EXPECT_EQ(hooks->log, (std::vector<std::string>{"enter Lay"})) << "entered inside Play";
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo().normalizedTime, 0.6f);
    test.RunFrames(1, kAnimatorStep);
    EXPECT_TRUE(events->names.empty()) << "the egg event at 0.5 lies before the start point";
    ASSERT_EQ(hooks->times.size(), 1u);
    // One frame adds 0.125 / 0.5 = 0.25 to the 0.6. The next would reach 1.1, past the exit time
    // of 1, hence the return to Idle.
    EXPECT_FLOAT_EQ(hooks->times[0], 0.85f);
    test.RunFrames(1, kAnimatorStep);
    EXPECT_EQ(State(), "Idle");
    EXPECT_EQ(hooks->log, (std::vector<std::string>{"enter Lay", "exit Lay"}));

    LogCapture& log = test.log();
    // An unknown state name must leave the current state alone and log one warning.
    animator->Play("Fly");
    EXPECT_EQ(State(), "Idle");
    EXPECT_EQ(log.Count(LogLevel::Warning, "Animator: no state 'Fly'"), 1);
}

TEST_F(AnimatorTest, ParametersByNameAndHashAndAnyStateTransitions) {
    EXPECT_EQ(animator->GetInteger("health"), 3) << "defaults from the controller";
    EXPECT_FLOAT_EQ(animator->GetFloat(Animator::StringToHash("speedX")), 0.5f);
    animator->SetBool(Animator::StringToHash("TurnToBack"), true);
    EXPECT_TRUE(animator->GetBool("TurnToBack"));
    animator->SetBool("TurnToBack", !animator->GetBool("TurnToBack"));
    EXPECT_FALSE(animator->GetBool("TurnToBack"));

    // Two calls with the same unknown name, to show that the warning is not repeated.
    animator->SetBool("Missing", true);
    animator->SetBool("Missing", false);
    // health is an Int, so the float setter must be refused and the default of 3 kept.
    animator->SetFloat("health", 1.0f);
    EXPECT_EQ(test.log().Count(LogLevel::Warning, "Animator: parameter 'Missing'"), 1) << "once per name";
    EXPECT_EQ(test.log().Count(LogLevel::Warning, "Animator: parameter 'health'"), 1) << "wrong type";
    EXPECT_EQ(animator->GetInteger("health"), 3);

    animator->SetTrigger("LayEgg");
    test.RunFrames(1, kAnimatorStep);
    ASSERT_EQ(State(), "Lay");
    // Lay's own transition waits for the clip's end, so reaching Dead on the next frame can only
    // come from the Any State transition.
    animator->SetInteger("health", 0);
    test.RunFrames(1, kAnimatorStep);
    EXPECT_EQ(State(), "Dead") << "from any state";
    // The condition health == 0 still holds on each of these frames. Entering Dead again would
    // reset its time, so the value above 1 below proves it was entered once: 0.5 s have passed on
    // a 0.25 s clip.
    test.RunFrames(4, kAnimatorStep);
    EXPECT_EQ(State(), "Dead") << "not re-entered every frame";
    EXPECT_GT(animator->GetCurrentAnimatorStateInfo().normalizedTime, 1.0f) << "a clip that does not loop runs past 1";

    EXPECT_TRUE(animator->HasState(0, Animator::StringToHash("Run")));
    EXPECT_FALSE(animator->HasState(0, Animator::StringToHash("Fly")));
    const AnimationClipInfo* lay = controller->FindClip("Lay");
    ASSERT_NE(lay, nullptr);
    EXPECT_FLOAT_EQ(lay->length, 0.5f);
    EXPECT_FLOAT_EQ(lay->frameRate, 24.0f);
}

TEST_F(AnimatorTest, AWildSpeedStaysBounded) {
    // One frame at this speed spans about 1.25e29 loops of Idle, so firing the events of each loop
    // passed would never finish.
    animator->SetSpeed(1e30f);
    test.RunFrames(2, kAnimatorStep);
    // Two frames, two Idle events per loop and 101 loops allow 404 entries at most.
    EXPECT_LE(events->names.size(), 2u * 2u * 101u) << "only the last loops' events";
    EXPECT_EQ(State(), "Idle");
}

TEST_F(AnimatorTest, AnEventWithoutReceiverIsLoggedAndStillPublished) {
    Destroy(events);
    // This frame uses up OnLoopStart before the listener is added, so the four frames that follow,
    // up to 0.625 s, publish only the event at 0.5 s.
    test.RunFrames(1, kAnimatorStep);
    std::vector<std::string> published;
    animator->animationEventTriggered.Add([&](const AnimationEvent& e) { published.push_back(e.functionName); });
    test.RunFrames(4, kAnimatorStep);
    EXPECT_EQ(published, (std::vector<std::string>{"OnAnimationEventTriggeredWithName"}));
    auto other = AnimatorController::FromJson(std::string_view(kChicken));
    // The listener refers to the local vector, so it is removed before that vector goes out of
    // scope.
    animator->animationEventTriggered.Clear();
    animator->SetController(other);
    test.RunFrames(1, kAnimatorStep);
    // The count covers the whole test, including the first frame, so a new controller must not
    // bring the same warning again.
    EXPECT_EQ(test.log().Count(LogLevel::Warning, "Animator: animation event 'OnLoopStart' of 'chicken' has no receiver"), 1);
}

TEST(AnimatorControllerTest, MalformedDataIsRefusedWithALoggedError) {
    // One broken document: name labels a failure, and error is a fragment that the logged message
    // has to contain.
    struct Case {
        const char* name;
        const char* json;
        const char* error;
    };
    const Case cases[] = {
        {"not json", "{", "not a JSON object"},
        {"no states", R"({"name": "c", "states": []})", "no states"},
        {"unknown clip", R"({"name": "c", "states": [{"name": "A", "clip": "X"}]})", "unknown clip 'X'"},
        {"unknown parameter",
         R"({"name": "c", "states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "p"}]}]})",
         "unknown parameter 'p'"},
        {"condition of the wrong kind",
         R"({"name": "c", "parameters": [{"name": "p", "type": "Float"}], "states": [{"name": "A"}],
             "transitions": [{"to": "A", "conditions": [{"parameter": "p", "mode": "If"}]}]})",
         "does not fit parameter 'p'"},
        {"event outside its clip",
         R"({"name": "c", "clips": [{"name": "K", "length": 1, "events": [{"time": 2, "function": "f"}]}], "states": [{"name": "A", "clip": "K"}]})",
         "outside clip 'K'"},
        {"negative length", R"({"name": "c", "clips": [{"name": "K", "length": -1}], "states": [{"name": "A"}]})", "bad length"},
        {"unknown state", R"({"name": "c", "states": [{"name": "A"}], "transitions": [{"to": "B", "hasExitTime": true}]})",
         "unknown state 'B'"},
        {"wrong field type", R"({"name": "c", "states": [{"name": 5}]})", "refused 'c'"},
        {"unknown mode",
         R"({"name": "c", "parameters": [{"name": "p", "type": "Bool"}], "states": [{"name": "A"}],
             "transitions": [{"to": "A", "conditions": [{"parameter": "p", "mode": "Maybe"}]}]})",
         "unknown condition mode 'Maybe'"},
    };
    for (const auto& c : cases) {
        // A new capture per case starts the counts at zero, so an earlier case cannot satisfy a
        // later one.
        LogCapture log;
        EXPECT_EQ(AnimatorController::FromJson(std::string_view(c.json)), nullptr) << c.name;
        EXPECT_EQ(log.Count(LogLevel::Error, c.error), 1) << c.name;
        // Together with the check above, this demands a single loader error that names the right
        // cause, not a chain of follow-on errors.
        EXPECT_EQ(log.Count(LogLevel::Error, "AnimatorController:"), 1) << c.name;
    }
    LogCapture log;
    // An unreadable file is to behave like bad JSON: a null result and one logged error, here with
    // the path.
    EXPECT_EQ(AnimatorController::Load("/nonexistent/controller.json"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error, "AnimatorController: cannot read '/nonexistent/controller.json'"), 1);
}

}  // namespace
}  // namespace engine::testing
