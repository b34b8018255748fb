#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/reactive/Event.h"

namespace Fizzmoor::Common {

// On a target of particles: turns each entering particle, reported by the messenger on the
// particles' object, into a per-player event by that object's tag ("Player1", "Player2").
class ParticleSystemTriggerInfoReceiver : public engine::Component {
public:
    static constexpr const char* kPlayer1Tag = "Player1";
    static constexpr const char* kPlayer2Tag = "Player2";

    engine::Event<> p1ParticleEnter;
    engine::Event<> p2ParticleEnter;

    // `obj`: the particle system's object.
    void ParticleEnter(engine::GameObject& obj);
};

}  // namespace Fizzmoor::Common
