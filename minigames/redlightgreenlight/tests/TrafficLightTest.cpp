/*
 * Drives one traffic light in a bare test scene with a fixed 0.01 s frame and checks its phase
 * lengths, its stop after play and its alert. Tests steer the light through the game state channel
 * or by calling it directly, then advance engine time. Every phase change lands with its time in
 * one shared list, from which the tests work out the durations. The alert test never starts play,
 * so it sets the light's state by hand.
 */
#include "minigames/redlightgreenlight/TrafficLight.h"

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/testing/TestEngine.h"
#include "engine/time/Time.h"
#include "gameruntime/eventbus/GameStateChannel.h"
#include "minigames/common/RocketBehaviour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace Fizzmoor::RedLightGreenLight {
namespace {

using Fizzmoor::Common::GameState;
using Light = TrafficLight::LightState;

constexpr double kTrafficLightFrame = 1.0 / 100.0;

// One state per trigger, reached from any state.
std::shared_ptr<engine::AnimatorController> LightAnimations() {
    std::vector<engine::AnimatorControllerParameter> parameters;
    // The start state matches none of the trigger names, so a check for a light's state can pass
    // only after its trigger has fired.
    std::vector<engine::AnimatorStateData> states{{"Off", "", 1.0f, ""}};
    std::vector<engine::AnimatorStateTransition> transitions;
    for (const char* trigger : {"greenlight", "yellowlight", "redlight", "alert"}) {
        parameters.push_back({trigger, engine::AnimatorControllerParameterType::Trigger});
        states.push_back({trigger, "", 1.0f, ""});
        transitions.push_back({"", trigger, {{engine::AnimatorCondition::Mode::If, trigger, 0.0f}}, false, 1.0f, true});
    }
    return engine::AnimatorController::Create("Light", parameters, {}, states, transitions, "Off");
}

class TrafficLightTest : public ::testing::Test {
protected:
    TrafficLightTest() {
        // Physics settings are shared beyond one test, so they are reset here and again in the
        // destructor to keep tests independent.
        engine::Physics2D::ResetSettings();
        // The fixed seed makes the drawn phase lengths repeatable, which the checks for the
        // shortest and longest draws depend on.
        engine::Random::InitState(11);
        engine.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& object = scene.CreateGameObject("Light");
            animator = &object.AddComponent<engine::Animator>();
            animator->SetController(LightAnimations());
            alarm = &scene.CreateGameObject("Alarm", &object);
            alarm->SetActive(false);
            light = &object.AddComponent<TrafficLight>();
            light->gameStateChannel = channel;
            light->animator = animator;
            light->flashingAlarm = alarm;
            // The template places each rocket at height 9, a position the alert test later
            // compares with the fired rocket.
            light->rocketTemplate = engine::Prefab{"Rocket", [](engine::GameObject& root) {
                root.transform().SetPosition({0.0f, 9.0f, 0.0f});
                root.AddComponent<Fizzmoor::Common::RocketBehaviour>();
            }};
            // All three events append to the same list, so the order between different colours is
            // kept as well as the times.
            for (auto* event : {&light->didChangeToGreenLight, &light->didChangeToYellowLight, &light->didChangeToRedLight}) {
                event->Add([this](Light state) { changes.emplace_back(engine::Time::time(), state); });
            }
        });
        engine.RunFrames(1, kTrafficLightFrame);
    }
    ~TrafficLightTest() override { engine::Physics2D::ResetSettings(); }

    // Adding 0.5 before the cast rounds to the nearest frame count: 0.9 s becomes 90 frames even
    // if the division gives slightly less than 90.
    void Run(double seconds) { engine.RunFrames(static_cast<int>(seconds / kTrafficLightFrame + 0.5), kTrafficLightFrame); }
    bool Shows(const char* state) const { return animator->GetCurrentAnimatorStateInfo().IsName(state); }

    engine::testing::TestEngine engine;
    std::shared_ptr<Fizzmoor::Common::GameStateChannel> channel = std::make_shared<Fizzmoor::Common::GameStateChannel>();
    // These objects belong to the scene, so the raw pointers hold only while it stays loaded.
    engine::Animator* animator = nullptr;
    engine::GameObject* alarm = nullptr;
    TrafficLight* light = nullptr;
    std::vector<std::pair<double, Light>> changes;
};

TEST_F(TrafficLightTest, CyclesGreenYellowRedWithTheirDurations) {
    EXPECT_EQ(light->lightState, Light::Green);
    // Taken before play begins, since the first green phase has no change event of its own to mark
    // its start.
    const double start = engine::Time::time();
    channel->gameState = GameState::Playing;
    // A repeated Playing does not start a second cycle.
    channel->gameState = GameState::Playing;
    engine.RunFrames(1, kTrafficLightFrame);
    EXPECT_TRUE(Shows("greenlight"));
    Run(300.0);
    // The longest cycle is 7 + 2 + 4 = 13 s, so 300 s hold about 23 cycles of three changes,
    // comfortably above 60.
    ASSERT_GE(changes.size(), 60u);
    double previous = start;
    Light expected = Light::Yellow;
    std::vector<int> greens, reds;
    for (const auto& [time, state] : changes) {
        ASSERT_EQ(state, expected);
        const double length = time - previous;
        // A change reports the new colour, so the time since the previous change is the length of
        // the phase that just ended: yellow arriving measures green.
        if (state == Light::Yellow) {
            // Green lasted a whole number of seconds from 2 to 7 (the frame step rounds up).
            const double whole = std::round(length);
            EXPECT_NEAR(length, whole, 0.02);
            EXPECT_GE(whole, 2.0);
            EXPECT_LE(whole, 7.0);
            greens.push_back(static_cast<int>(whole));
            expected = Light::Red;
        } else if (state == Light::Red) {
            // Yellow is not held to whole seconds, so only its limits of 1.5 and 2 s are checked,
            // with slack for the frame step.
            EXPECT_GE(length, 1.5 - 0.001);
            EXPECT_LE(length, 2.0 + 0.02);
            expected = Light::Green;
        } else {
            const double whole = std::round(length);
            EXPECT_NEAR(length, whole, 0.02);
            EXPECT_GE(whole, 2.0);
            EXPECT_LE(whole, 4.0);
            reds.push_back(static_cast<int>(whole));
            expected = Light::Yellow;
        }
        previous = time;
    }
    // Both ends of the draws occur.
    EXPECT_NE(std::find(greens.begin(), greens.end(), 2), greens.end());
    EXPECT_NE(std::find(greens.begin(), greens.end(), 7), greens.end());
    EXPECT_NE(std::find(reds.begin(), reds.end(), 4), reds.end());
}

TEST_F(TrafficLightTest, StopsAtTheEndOfThePhaseAfterPlayIsOver) {
    channel->gameState = GameState::Playing;
    Run(0.5);
    channel->gameState = GameState::CountingDown;
    Run(0.1);
    // Only 0.6 s have passed, less than the shortest green of 2 s, so no change can be due yet.
    ASSERT_TRUE(changes.empty());
    channel->gameState = GameState::Ending;
    Run(30.0);
    // The running green still ends with its change to yellow, but yellow does not go on to red,
    // although 30 s would cover several cycles.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].second, Light::Yellow);
    EXPECT_EQ(light->lightState, Light::Yellow);
}

TEST_F(TrafficLightTest, RedHoldsWhileAnAlertRuns) {
    channel->gameState = GameState::Playing;
    // Red comes after at most 7 s of green and 2 s of yellow, so the limit of 1200 frames, or 12
    // s, leaves room.
    ASSERT_TRUE(engine.RunUntil([&] { return light->lightState == Light::Red; }, 1200, kTrafficLightFrame));
    const double red = engine::Time::time();
    light->isAlertMode = true;
    // Six seconds exceed the longest red of 4 s, so only the alert can still be holding it.
    Run(6.0);
    EXPECT_EQ(light->lightState, Light::Red);
    light->isAlertMode = false;
    engine.RunFrames(2, kTrafficLightFrame);
    EXPECT_EQ(light->lightState, Light::Green);
    EXPECT_NEAR(changes.back().first - red, 6.0, 0.05);
}

TEST_F(TrafficLightTest, AlertFlashesFiresARocketAtTheRunnerAndEndsAfterOneOrOneAndAHalfSeconds) {
    struct Case {
        Light lightAtOneSecond;
        double alarmSeconds;
    };
    // Both cases reuse the same light; they differ in the colour it shows when the alert is one
    // second old.
    for (const Case& c : {Case{Light::Red, 1.5}, Case{Light::Green, 1.0}}) {
        light->lightState = Light::Red;
        const double start = engine::Time::time();
        light->DetectedMovingMouse({-3.0f, 4.0f, 0.0f});
        EXPECT_TRUE(light->isAlertMode);
        EXPECT_TRUE(alarm->activeSelf());
        // Must be an assertion that stops the test, because back() on an empty list is undefined.
        ASSERT_FALSE(light->firedRockets.empty());
        auto* rocket = light->firedRockets.back()->GetComponent<Fizzmoor::Common::RocketBehaviour>();
        EXPECT_EQ(rocket->targetCoordinate, glm::vec3(-3.0f, 4.0f, 0.0f));
        // No frame has run since the shot, so the rocket is still at its template position.
        EXPECT_EQ(rocket->transform().position(), glm::vec3(0.0f, 9.0f, 0.0f));
        engine.RunFrames(1, kTrafficLightFrame);
        EXPECT_TRUE(Shows("alert"));
        // With the single frame above this reaches 0.91 s, so the colour is switched shortly
        // before the one-second mark.
        Run(0.9);
        light->lightState = c.lightAtOneSecond;
        ASSERT_TRUE(engine.RunUntil([&] { return !alarm->activeSelf(); }, 300, kTrafficLightFrame));
        EXPECT_NEAR(engine::Time::time() - start, c.alarmSeconds, 0.03);
        EXPECT_FALSE(light->isAlertMode);
    }
    EXPECT_EQ(light->firedRockets.size(), 2u);
}

}  // namespace
}  // namespace Fizzmoor::RedLightGreenLight
