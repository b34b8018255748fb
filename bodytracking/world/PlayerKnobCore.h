#pragma once

#include "bodytracking/world/PlayerControlCore.h"

namespace engine {
class Collider2D;
class ParticleSystem;
}  // namespace engine

namespace Lumo {

// A round body control: either the object shows and hides, or (with stopEmissionWhenTurningOff
// and an effect) it stays active while its effect plays and stops and its collider is switched.
class PlayerKnobCore : public PlayerControlCore {
public:
    engine::ParticleSystem* particleSystem = nullptr;
    // Required with stopEmissionWhenTurningOff.
    engine::Collider2D* collider = nullptr;
    bool stopEmissionWhenTurningOff = false;

    void TurnOn() override;
    void TurnOff() override;

private:
    void Switch(bool on);
};

}  // namespace Lumo
