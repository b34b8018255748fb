#pragma once

#include "engine/anim/ParticleSystem.h"
#include "engine/async/Task.h"
#include "engine/base/Cancellation.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <memory>

namespace Fizzmoor::Common {

// Opens and closes a particle system's emission (its rate over time) in ramps of onOffDuration
// seconds, and with autoTurnOff closes it by itself turnOffDelay seconds after it is fully on.
// A change asked for while a ramp runs is dropped. Main thread; ramps advance by frame time.
class ParticleEmissionValve : public engine::Component {
public:
    static constexpr const char* kMissingSystemError =
        "Could not find a particle system component on the weather particle system game object!";

    engine::Ref<engine::ParticleSystem> particleSystem;
    // Seconds; 0 or less changes the rate at once.
    float onOffDuration = 0.5f;
    bool autoTurnOff = true;
    float turnOffDelay = 2.0f;
    // Set while a ramp runs.
    std::shared_ptr<engine::CancellationSource> runningRamp;
    // Seconds left before the automatic turn-off.
    float currDelay = 0.0f;
    // The system emits.
    bool isOn = false;

    // Particles per second.
    void TurnOn(float rate);
    void TurnOff();
    // Restarts the system from time 0 (children included) when it is not emitting.
    void Replay();
    void ChangeEmissionRate(float rate);

    void OnStarted() override;
    void OnFrame() override;
    void OnDestroyed() override;

private:
    engine::Task<> Ramp(float rate, std::shared_ptr<engine::CancellationSource> ramp);
};

}  // namespace Fizzmoor::Common
