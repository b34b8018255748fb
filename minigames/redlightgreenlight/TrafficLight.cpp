/*
 * Runs the race's light as two coroutines that share lightState and isAlertMode. GameIsPlaying
 * starts the cycle, which sets the animator trigger for the current colour, waits, moves to the
 * next colour and raises that colour's event. DetectedMovingMouse starts an alert beside it, which
 * launches a rocket at the given position and keeps isAlertMode set until it ends. The cycle stays
 * on red while that flag is set, so a catch can lengthen the red phase.
 */
#include "minigames/redlightgreenlight/TrafficLight.h"

#include "engine/anim/Animator.h"
#include "engine/async/Awaitables.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "minigames/common/RocketBehaviour.h"

#include <algorithm>

namespace Fizzmoor::RedLightGreenLight {
namespace {

const int kRedLightId = engine::Animator::StringToHash(TrafficLight::kRedLight);
const int kGreenLightId = engine::Animator::StringToHash(TrafficLight::kGreenLight);
const int kYellowLightId = engine::Animator::StringToHash(TrafficLight::kYellowLight);
const int kAlertId = engine::Animator::StringToHash(TrafficLight::kAlert);

}  // namespace

void TrafficLight::OnStarted() { lightState = LightState::Green; }

void TrafficLight::GameIsPlaying() { ChangeTrafficLightState(); }

void TrafficLight::ChangeTrafficLightState() {
    // A second Playing (the channel repeats a state when it is assigned again) must not start a
    // second cycle beside the running one.
    if (cycleRunning_) return;
    LightCycle().Forget("TrafficLight.LightCycle");
}

void TrafficLight::DetectedMovingMouse(glm::vec3 position) { Alert(position).Forget("TrafficLight.Alert"); }

// An empty animator reference skips only the trigger; the cycle and its events go on.
void TrafficLight::Fire(int id) {
    if (engine::Animator* a = animator.get()) a->SetTrigger(id);
}

engine::Task<void> TrafficLight::LightCycle() {
    cycleRunning_ = true;
    // Clears the flag when the coroutine body is left, by the loop's end or by an exception, so a
    // later Playing can start a new cycle.
    struct Running {
        bool& flag;
        ~Running() { flag = false; }
    } running{cycleRunning_};
    const engine::CancellationToken token = destroyCancellationToken();
    // Tested only between phases: a phase under way when the game ends still waits out its delay
    // and raises its event, unless the token cancels it.
    while (Fizzmoor::Common::GameStateExtensions::IsConsideredActive(currentGameState)) {
        switch (lightState) {
            case LightState::Green:
                Fire(kGreenLightId);
                co_await engine::Delay(engine::Random::Range(2, 8), token);
                lightState = LightState::Yellow;
                didChangeToYellowLight.Invoke(LightState::Yellow);
                break;
            case LightState::Yellow:
                Fire(kYellowLightId);
                co_await engine::Delay(engine::Random::Range(1.5f, 2.0f), token);
                lightState = LightState::Red;
                didChangeToRedLight.Invoke(LightState::Red);
                break;
            case LightState::Red:
                Fire(kRedLightId);
                co_await engine::Delay(engine::Random::Range(2, 5), token);
                while (isAlertMode) co_await engine::NextFrame(token);
                // With a red of 2 s and a catch at 1.8 s, the alert's 1.0 + 0.5 s hold red until
                // about 3.3 s.
                lightState = LightState::Green;
                didChangeToGreenLight.Invoke(LightState::Green);
                break;
        }
    }
}

engine::Task<void> TrafficLight::Alert(glm::vec3 position) {
    isAlertMode = true;
    if (engine::GameObject* alarm = flashingAlarm.get()) alarm->SetActive(true);
    Fire(kAlertId);
    if (rocketTemplate && gameObject().scene()) {
        engine::GameObject& rocket = engine::Instantiate(*rocketTemplate, *gameObject().scene(), std::nullopt);
        if (auto* behaviour = rocket.GetComponent<Fizzmoor::Common::RocketBehaviour>()) behaviour->targetCoordinate = position;
        std::erase_if(firedRockets, [](const engine::Ref<engine::GameObject>& r) { return !r; });
        firedRockets.emplace_back(&rocket);
    }
    const engine::CancellationToken token = destroyCancellationToken();
    co_await engine::Delay(kAlertSeconds, token);
    // Still red after the alert animation, so the red trigger is set again before the cycle may
    // move on.
    if (lightState == LightState::Red) {
        Fire(kRedLightId);
        co_await engine::Delay(kAlertRedSeconds, token);
    }
    if (engine::GameObject* alarm = flashingAlarm.get()) alarm->SetActive(false);
    isAlertMode = false;
}

}  // namespace Fizzmoor::RedLightGreenLight
