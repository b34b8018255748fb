#pragma once

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <cstdint>

namespace engine {
class HingeJoint2D;
class PlatformEffector2D;
}  // namespace engine

namespace Fizzmoor::Common {

class SpawnManager;

// A catapult whose lever is hit with the body: the hit's force (0 to 70) sets how fast the arm
// swings (500 to 750 deg/s on an ease-in-out curve). A launch drops the rock holder's arc to 0,
// swings the arm for 0.5 s, brings it back at |motorSpeed| for 0.5 s, reloads a rock through the
// spawner and is ready again 0.25 s later; hits during a launch are ignored.
class CatapultBehaviour : public engine::Component {
public:
    static constexpr int kMaximumForce = 70;
    static constexpr float kSlowestLaunch = 500.0f;
    static constexpr float kFastestLaunch = 750.0f;
    static constexpr float kLoadedArc = 180.0f;
    static constexpr double kSwingDuration = 0.5;
    static constexpr double kReturnDuration = 0.5;
    static constexpr double kReloadDuration = 0.25;
    static constexpr const char* kLeverHitLog = "Lever hit with force {}, remapped to {}";

    engine::Ref<engine::HingeJoint2D> hingeJointMotor;
    engine::Ref<engine::PlatformEffector2D> platformEffector2D;
    engine::Ref<SpawnManager> rockSpawnManager;
    // Used by the debug launch.
    int32_t force = 0;
    // Its magnitude is the arm's return speed.
    float motorSpeed = 500.0f;
    float torque = 5000.0f;
    float speedMultiplier = 1.0f;
    // Set to launch once with `force` (debug builds only).
    bool debugLaunchButton = false;
    bool readyToFire = true;
    // Debug controls work only in builds that are neither production nor Apple builds.
    bool debugControlsEnabled;

    CatapultBehaviour();

    // The launch speed (deg/s) of a hit's force.
    static float RemapForce(int force);
    void DidCollideWithForce(int force);
    void DebugLaunch();
    // Completes at once and changes nothing.
    engine::Task<void> SignalReadyToFire();

    void OnFrame() override;

private:
    engine::Task<void> Launch(int force);
    void SetMotor(float speed);
    void SetArc(float degrees);
};

}  // namespace Fizzmoor::Common
