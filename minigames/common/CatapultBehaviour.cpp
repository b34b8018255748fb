/*
 * Turns a lever hit into a timed launch. The hit's force is mapped to a motor speed, and a
 * coroutine then drives the arm hinge, the rock holder's arc and the spawner in sequence, with
 * delays in between. The readyToFire flag guards the whole sequence, which takes 1.25 s of delays.
 */
#include "minigames/common/CatapultBehaviour.h"

#include "buildingblocks/spawning/SpawnManager.h"
#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/HingeJoint2D.h"
#include "engine/physics2d/PlatformEffector2D.h"
#include "foundation/config/PlatformUtils.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace Fizzmoor::Common {

CatapultBehaviour::CatapultBehaviour()
    : debugControlsEnabled(!PlatformUtils::isProduction && !PlatformUtils::isAppleBuild) {}

float CatapultBehaviour::RemapForce(int hitForce) {
    const float u = static_cast<float>(std::clamp(hitForce, 0, kMaximumForce)) / static_cast<float>(kMaximumForce);
    // Two parabolas that meet at the middle: force 14 gives u = 0.2, e = 0.08 and speed 520; force
    // 35 gives 0.5 and 625; force 56 gives 0.92 and 730. Forces outside 0 to 70 are clamped first.
    const float e = u < 0.5f ? 2.0f * u * u : 1.0f - 2.0f * (1.0f - u) * (1.0f - u);
    return kSlowestLaunch + (kFastestLaunch - kSlowestLaunch) * e;
}

void CatapultBehaviour::DidCollideWithForce(int hitForce) {
    if (!readyToFire) return;
    Launch(hitForce).Forget("CatapultBehaviour.Launch");
}

void CatapultBehaviour::DebugLaunch() { DidCollideWithForce(force); }

engine::Task<void> CatapultBehaviour::SignalReadyToFire() { co_return; }

void CatapultBehaviour::OnFrame() {
    if (!debugLaunchButton) return;
    // Cleared before the build check, so one press launches at most once and a press in other
    // builds is dropped.
    debugLaunchButton = false;
    if (debugControlsEnabled) DebugLaunch();
}

void CatapultBehaviour::SetMotor(float speed) {
    engine::HingeJoint2D* hinge = hingeJointMotor.get();
    if (!hinge) {
        engine::LogError(fmt::format("CatapultBehaviour: {} has no arm hinge", gameObject().GetSceneObjectPath()));
        return;
    }
    hinge->SetMotor(engine::JointMotor2D{speed, torque});
    hinge->SetUseMotor(true);
}

void CatapultBehaviour::SetArc(float degrees) {
    if (engine::PlatformEffector2D* holder = platformEffector2D.get()) holder->SetSurfaceArc(degrees);
}

engine::Task<void> CatapultBehaviour::Launch(int hitForce) {
    const int clamped = std::clamp(hitForce, 0, kMaximumForce);
    const float speed = RemapForce(clamped);
    engine::LogInfo(fmt::format(kLeverHitLog, clamped, speed));
    SetArc(0.0f);
    // Must be cleared before the first delay, or a hit during the swing would start a second
    // launch over this one.
    readyToFire = false;
    const engine::CancellationToken token = destroyCancellationToken();
    SetMotor(speed * speedMultiplier);
    co_await engine::Delay(kSwingDuration, token);
    // The magnitude is negated, so the sign set in motorSpeed does not matter. The motor is left
    // running at this speed after the delay.
    SetMotor(-(std::abs(motorSpeed) * speedMultiplier));
    co_await engine::Delay(kReturnDuration, token);
    if (SpawnManager* spawner = rockSpawnManager.get()) {
        spawner->SpawnNext();
    } else {
        // A missing spawner is only logged; the catapult still becomes ready again.
        engine::LogError(fmt::format("CatapultBehaviour: {} has no rock spawner", gameObject().GetSceneObjectPath()));
    }
    co_await engine::Delay(kReloadDuration, token);
    readyToFire = true;
    SetArc(kLoadedArc);
}

}  // namespace Fizzmoor::Common
