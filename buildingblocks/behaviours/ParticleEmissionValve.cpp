/*
 * Passes every later change of the rate through ChangeEmissionRate, which writes it at once or
 * starts a coroutine that moves it frame by frame. runningRamp serves both as the lock that keeps
 * a second ramp out and as the handle that destruction cancels. After the start, isOn changes only
 * when a rate change is complete, and the frame step counts currDelay down only while it is set.
 */
#include "buildingblocks/behaviours/ParticleEmissionValve.h"

#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/time/Time.h"

#include <algorithm>

namespace Fizzmoor::Common {

void ParticleEmissionValve::OnStarted() {
    if (!particleSystem) {
        engine::LogError(kMissingSystemError);
        return;
    }
    currDelay = turnOffDelay;
    isOn = particleSystem->emission.rateOverTime > 0.0f;
}

void ParticleEmissionValve::TurnOn(float rate) {
    // Restarts the countdown even if the rate change itself is then dropped because a ramp is
    // running.
    if (autoTurnOff) currDelay = turnOffDelay;
    ChangeEmissionRate(rate);
}

void ParticleEmissionValve::TurnOff() { ChangeEmissionRate(0.0f); }

void ParticleEmissionValve::Replay() {
    if (!particleSystem || particleSystem->isEmitting()) return;
    particleSystem->Simulate(0.0f, true, true);
    particleSystem->Play();
}

void ParticleEmissionValve::ChangeEmissionRate(float rate) {
    if (!particleSystem) {
        engine::LogError(kMissingSystemError);
        return;
    }
    if (onOffDuration <= 0.0f) {
        particleSystem->emission.rateOverTime = rate;
        isOn = rate > 0.0f;
        return;
    }
    if (runningRamp) return;
    runningRamp = std::make_shared<engine::CancellationSource>(
        engine::CancellationSource::CreateLinked({destroyCancellationToken()}));
    Ramp(rate, runningRamp).Forget("ParticleEmissionValve");
}

engine::Task<> ParticleEmissionValve::Ramp(float rate, std::shared_ptr<engine::CancellationSource> ramp) {
    const engine::CancellationToken token = ramp->Token();
    // Ramps start from the present rate, not from 0 or a nominal one: from 10 to 0 over 0.5 s, t =
    // 0.25 writes 5.
    const float from = particleSystem->emission.rateOverTime;
    float t = 0.0f;
    while (t <= onOffDuration) {
        if (!particleSystem) co_return;
        particleSystem->emission.rateOverTime = from + (rate - from) * std::clamp(t / onOffDuration, 0.0f, 1.0f);
        t += engine::Time::deltaTime();
        co_await engine::NextFrame(token);
    }
    // The last pass of the loop usually falls short of the full duration, so the exact target is
    // written here.
    if (particleSystem) particleSystem->emission.rateOverTime = rate;
    if (runningRamp == ramp) runningRamp.reset();
    isOn = rate > 0.0f;
    co_await engine::NextFrame(token);
}

void ParticleEmissionValve::OnFrame() {
    if (!autoTurnOff || !isOn) return;
    currDelay -= engine::Time::deltaTime();
    // The delay can run below 0 during a ramp; the turn-off then waits for the ramp to end, since
    // a request made now would be dropped.
    if (currDelay <= 0.0f && !runningRamp) ChangeEmissionRate(0.0f);
}

void ParticleEmissionValve::OnDestroyed() {
    if (runningRamp) runningRamp->Cancel();
}

}  // namespace Fizzmoor::Common
