#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

#include <glm/vec3.hpp>

namespace engine {
class Animator;
class LineRenderer;
class Rigidbody;
}  // namespace engine

namespace Fizzmoor::VadoZedo {

// A 3D piece of junk that paces before it strikes, on its own 3D body:
//   Walking   at walkSpeed for walkDuration +- walkDurationRandomRange seconds (drawn for each
//             walk): the first half towards walkDirection, the second half back to the spot
//             where it started. Something solid in front of it (a wall, a reflecting boundary)
//             turns it round at once.
//   Aiming    stands still and flashes its trajectory line from itself to targetNode for
//             trajectoryFlashDuration seconds.
//   Attacking sets "InitiateAttack" on its animator and flies straight at the node at
//             attackSpeed, without gravity, following the node as it moves.
//   ArrivedAtTarget within arrivalDistance of the node: stops there and sets "ArrivedAtTarget".
// Without a target at the end of a walk it logs that once and walks again. A target that goes
// once the aim began is flown at where it was last seen. Its clock is its physics steps, and
// vertical motion while walking is left to the body (it may stand on a floor). Main thread.
class Attacker : public engine::Component {
public:
    enum class State { Walking = 0, Aiming = 1, Attacking = 2, ArrivedAtTarget = 3 };
    static constexpr const char* kInitiateAttackTrigger = "InitiateAttack";
    static constexpr const char* kArrivedAtTargetTrigger = "ArrivedAtTarget";

    // Units per second along x.
    float walkSpeed = 0.3f;
    // Seconds of one walk, and the most a walk may be shorter or longer.
    float walkDuration = 1.5f;
    float walkDurationRandomRange = 0.25f;
    // Where the first half of each walk goes: -1 left, +1 right.
    float walkDirection = -1.0f;
    // Seconds the trajectory line flashes, and how long it stays on (then off) each time.
    float trajectoryFlashDuration = 0.6f;
    float trajectoryFlashInterval = 0.1f;
    // Units per second of the flight at the target.
    float attackSpeed = 8.0f;
    float arrivalDistance = 0.1f;
    // The node flown at (a body point's follower, say).
    engine::Ref<engine::GameObject> targetNode;
    engine::Ref<engine::Animator> animator;
    // Hidden except while aiming.
    engine::Ref<engine::LineRenderer> trajectoryLine;

    State state() const { return state_; }
    // Seconds the current (or last) walk lasts.
    float currentWalkDuration() const { return walkTime_; }
    // Where the attack goes: the node while it exists, else where it was last seen.
    glm::vec3 targetPosition() const { return targetPosition_; }

    void OnStarted() override;
    void OnPhysicsStep() override;
    void OnContactBegan3D(const engine::Collision3D& collision) override;

private:
    void StartWalk();
    void Walk();
    void Aim();
    void Attack();
    void Fly();
    void Arrive();
    // True while the target exists; keeps targetPosition_ up to date.
    bool SeeTarget();
    // Whether the state has lasted `seconds` of physics steps.
    bool Reached(double seconds) const;
    void ShowLine(bool shown);
    // Sets the body's horizontal speed, leaving its vertical motion to gravity and floors.
    void SetVelocityX(float x);
    static float StepSeconds();

    engine::Rigidbody* body_ = nullptr;
    State state_ = State::Walking;
    double stateTime_ = 0.0;  // seconds of physics steps in the state
    float walkTime_ = 0.0f;
    float spotX_ = 0.0f;  // where it started: every walk comes back to it
    float direction_ = -1.0f;
    bool turnedAtHalf_ = false;
    bool reportedNoTarget_ = false;
    glm::vec3 targetPosition_{0.0f};
};

}  // namespace Fizzmoor::VadoZedo
