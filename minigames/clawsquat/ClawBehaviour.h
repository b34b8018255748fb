#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "gameruntime/definitions/ObjectLabel.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>

namespace engine {
class Animator;
class Collider2D;
class GameObject;
class Rigidbody2D;
class ShapeRenderer;
}  // namespace engine

namespace Fizzmoor::Common {
class TransformFollower;
}

namespace Fizzmoor::ClawSquat {

// One player's claw. While Ready it glides from the drop-off point back over the player and then
// follows them sideways; LaunchClaw (a squat) drops it. It closes on the first object it touches
// that has a body (a hinge to that body; scenery without one is passed by), pulls it up, carries it
// to the drop-off point and throws it down there; an empty drop pulls up after the full drop. The
// catch takes the claw's player label, and the other claw can no longer touch it. Main thread:
// steps per frame, grabs from trigger overlaps.
class ClawBehaviour : public engine::Component {
public:
    enum class State : int32_t {
        Ready = 0,
        Fired = 1,
        ClosingClaw = 2,
        Retracting = 3,
        MoveToDropoff = 4,
        DroppingOff = 5,
    };
    static constexpr const char* kClawCloseParameter = "isClawClose";
    static constexpr const char* kIgnoreSelfLayer = "IgnoreSelf";
    // Speed of a released catch, thrown down into the net.
    static constexpr glm::vec2 kReleaseVelocity{0.0f, -3.0f};

    // The point followed while Ready (the player's position).
    engine::Ref<Fizzmoor::Common::TransformFollower> transformFollower;
    // The cable, stretched with the drop; its size is set every frame.
    engine::Ref<engine::ShapeRenderer> spriteRenderer;
    float maximumRadius = 7.0f;
    float timeToExtendFully = 2.0f;
    engine::Ref<engine::GameObject> dropoffLocation;
    float timeToRetract = 1.0f;
    float timeToDropoffLocation = 1.0f;
    float timeToDropoffObject = 1.0f;
    float timeToResetToChestX = 1.0f;
    float timeToActuateClaw = 1.0f;
    engine::Ref<engine::Animator> animator;
    Fizzmoor::Common::ObjectLabel::Key playerKey = Fizzmoor::Common::ObjectLabel::Key::PlayerOne;
    engine::Ref<engine::Collider2D> otherClawCollider;
    engine::Event<> onLower;
    engine::Event<> onHitObject;
    engine::Event<> onCloseClaw;
    engine::Event<> onRetracting;
    engine::Event<> onStartMoveToDropoff;
    engine::Event<> onArrivedAtDropoff;
    // Taken from the claw's own object at creation.
    engine::Ref<engine::Rigidbody2D> rigidBody;
    engine::Ref<engine::Collider2D> collider2D;
    float currentStateProgress = 0.0f;
    glm::vec3 startingPos{0.0f};
    glm::vec2 startingImageSize{0.0f};
    glm::vec3 targetLocation{0.0f};

    State ClawState() const { return state_; }
    // Also resets the progress to 0.
    void SetClawState(State state);

    // Drops the claw; ignored outside Ready.
    void LaunchClaw();

    void OnCreated() override;
    void OnStarted() override;
    void OnFrame() override;
    void OnOverlapBegan2D(engine::Collider2D& other) override;

private:
    void MoveTo(const glm::vec3& from, const glm::vec3& to, float t);
    void StopBody();
    void Release();
    glm::vec3 FollowedPosition() const;
    glm::vec3 DropoffPosition() const;

    State state_ = State::Ready;
};

}  // namespace Fizzmoor::ClawSquat
