#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "gameruntime/definitions/ObjectLabel.h"

namespace engine {
class Animator;
class Collider2D;
class GameObject;
}  // namespace engine

namespace Fizzmoor::AirHockey {

// A player's striker: every frame it turns towards the puck (the object tagged "Ball") by at most
// rotateSpeed degrees and flips to the puck's side at most every 0.5 s; on touching the puck it
// slaps, reports the contact and marks the puck as last touched by its player. Main thread.
class HockeyPlayerBehaviour : public engine::Component {
public:
    static constexpr const char* kAttack = "attack";
    static constexpr const char* kBallTag = "Ball";
    static constexpr double delayBetweenFlipRotation = 0.5;

    Fizzmoor::Common::ObjectLabel::Key playerLabel = Fizzmoor::Common::ObjectLabel::Key::PlayerOne;
    // The part that turns and flips.
    engine::Ref<engine::GameObject> rotationContainer;
    engine::Ref<engine::Animator> animator;
    // Largest turn per frame, degrees.
    float rotateSpeed = 90.0f;
    engine::Event<> onSlapAtPuck;
    engine::Event<> onContactedPuck;
    double lastFlipRotationTime = 0.0;

    void OnFrame() override;
    void OnContactBegan2D(const engine::Collision2D& collision) override;
    void SlapAtPuckIfNeeded(engine::Collider2D& collider);
};

}  // namespace Fizzmoor::AirHockey
