/*
 * Replaces the base class's plain showing and hiding with one shared switch that can instead drive
 * an effect and a collider. Both overrides must set isOn, because the base class reads it to
 * decide on the next change.
 */
#include "bodytracking/world/PlayerKnobCore.h"

#include "engine/anim/ParticleSystem.h"
#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/Collider2D.h"

namespace Lumo {

void PlayerKnobCore::TurnOn() { Switch(true); }

void PlayerKnobCore::TurnOff() { Switch(false); }

void PlayerKnobCore::Switch(bool on) {
    isOn = on;
    if (stopEmissionWhenTurningOff && particleSystem != nullptr) {
        if (on) {
            particleSystem->Play();
        } else {
            particleSystem->Stop();
        }
        // Without a collider the effect is still switched, and an error is logged on each change.
        if (collider != nullptr) {
            collider->SetEnabled(on);
        } else {
            engine::LogError("PlayerKnobCore '" + name() + "': stopEmissionWhenTurningOff needs a collider to switch");
        }
        return;
    }
    gameObject().SetActive(on);
}

}  // namespace Lumo
