#pragma once

#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "gameruntime/core/GameControlledBehaviour.h"

namespace engine {
class Animator;
class GameObject;
}  // namespace engine

namespace Fizzmoor::Volleyball {

// A volleyball player's character: every third frame it checks whether both hands are at or above
// the chest (arms up); during play a touch of the ball sends it back up within 38 degrees of
// straight up, harder with both arms up (and with a toss animation). Main thread.
class DevidozBehaviour : public Fizzmoor::Common::GameControlledBehaviour {
public:
    static constexpr const char* kIsWalking = "IsWalking";
    static constexpr const char* kTossBall = "TossBall";
    static constexpr const char* kIsArmUp = "IsArmUp";
    static constexpr int armCheckInterval = 3;

    // Rebound bounds, degrees from straight up (positive towards +x).
    float minReflectionAngle = -38.0f;
    float maxReflectionAngle = 38.0f;
    float forceMultiplierWhenArmsDown = 2.5f;
    float forceMultiplierWhenArmsUp = 4.25f;
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::GameObject> leftHand;
    engine::Ref<engine::GameObject> rightHand;
    engine::Ref<engine::GameObject> chest;
    engine::Event<> onHitBall;
    int walkAnimHash = 0;
    int tossAnimHash = 0;
    int isArmUpAnimHash = 0;
    bool isLeftArmUp = false;
    bool isRightArmUp = false;

    bool IsArmsUp() const { return isLeftArmUp && isRightArmUp; }

    void OnCreated() override;
    void OnStarted() override;
    void OnFrame() override;
    void OnContactBegan2D(const engine::Collision2D& collision) override;
};

}  // namespace Fizzmoor::Volleyball
