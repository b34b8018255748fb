#pragma once

#include "engine/async/Task.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "gameruntime/core/GameControlledBehaviour.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace engine {
class Animator;
class GameObject;
}  // namespace engine

namespace Fizzmoor::RedLightGreenLight {

// The race's traffic light: from Playing it cycles green (2..7 whole seconds), yellow (1.5..2 s)
// and red (2..4 whole seconds, held while an alert runs), and stops at the first change after the
// game left Playing and CountingDown. A runner caught moving on red gets an alert: the alarm
// flashes and a rocket is fired at it. Main thread.
class TrafficLight : public Fizzmoor::Common::GameControlledBehaviour {
public:
    enum class LightState : int32_t { Red = 0, Green = 1, Yellow = 2 };

    static constexpr const char* kRedLight = "redlight";
    static constexpr const char* kGreenLight = "greenlight";
    static constexpr const char* kYellowLight = "yellowlight";
    static constexpr const char* kAlert = "alert";
    static constexpr double kAlertSeconds = 1.0;
    static constexpr double kAlertRedSeconds = 0.5;

    LightState lightState = LightState::Green;
    engine::Ref<engine::Animator> animator;
    // Fired at a caught runner; the template carries a RocketBehaviour.
    std::optional<engine::Prefab> rocketTemplate;
    engine::Ref<engine::GameObject> flashingAlarm;
    engine::Event<LightState> didChangeToGreenLight;
    engine::Event<LightState> didChangeToYellowLight;
    engine::Event<LightState> didChangeToRedLight;
    bool isAlertMode = false;
    // The rockets fired so far that still exist.
    std::vector<engine::Ref<engine::GameObject>> firedRockets;

    void OnStarted() override;
    void GameIsPlaying() override;

    void ChangeTrafficLightState();
    void DetectedMovingMouse(glm::vec3 position);

private:
    engine::Task<void> LightCycle();
    engine::Task<void> Alert(glm::vec3 position);
    void Fire(int id);

    bool cycleRunning_ = false;
};

}  // namespace Fizzmoor::RedLightGreenLight
