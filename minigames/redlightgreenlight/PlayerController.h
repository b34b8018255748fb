#pragma once

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"

#include <glm/vec3.hpp>

#include <memory>
#include <string_view>

namespace engine {
class Animator;
class AudioClip;
}  // namespace engine

namespace Fizzmoor::Common {
struct RBEvent;
}

namespace Fizzmoor::RedLightGreenLight {

class TrafficLight;

// One runner of the race, driven by scene-bound events: each movement event steps it forward on
// green or yellow; a movement on red gets it caught (didGetCaught, aimed 1 unit above it). A rocket
// hit slides it back by penaltyDistance (never below its start) and stuns it for 2.5 s, then it is
// free again. At the goal it plays its victory and takes no more steps. Main thread.
class PlayerController : public engine::Component {
public:
    static constexpr const char* kIsMoving = "IsMoving";
    static constexpr const char* kIsGettingHit = "IsGettingHit";
    static constexpr const char* kIsStunned = "IsStunned";
    static constexpr const char* kVictory = "Victory";
    static constexpr double kStunSeconds = 2.5;
    static constexpr float kPushBackExtraSeconds = 0.5f;

    engine::Ref<TrafficLight> trafficLight;
    std::shared_ptr<engine::AudioClip> rocketHitSfx;
    engine::Ref<engine::Animator> animator;
    float idleTimeToHide = 0.2f;
    float movementSpeed = 0.15f;
    float penaltyDistance = 2.0f;
    // The point a rocket is to be aimed at.
    engine::Event<glm::vec3> didGetCaught;
    glm::vec3 initialPos{0.0f};
    bool gotCaught = false;
    bool isMoving = false;
    bool isFinished = false;
    double hideTime = 0.0;

    void OnStarted() override;
    void OnFrame() override;

    // The reaction to the player's movement event; the event is not read.
    void MovePlayer(const std::shared_ptr<Fizzmoor::Common::RBEvent>& e);
    void MoveForwardWithMovementMeasurement();
    void HitByRocket();
    void MoveBackToStartingPoint();
    void GetTheCheese();
    void Hide();
    // Length of the animator's clip of that name; 0 when there is none.
    float GetAnimationDuration(std::string_view animName) const;

private:
    engine::Task<void> Move();
    engine::Task<void> PushBack();
    void SetBool(int id, bool value);
};

}  // namespace Fizzmoor::RedLightGreenLight
