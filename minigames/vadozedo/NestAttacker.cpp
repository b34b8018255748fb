/*
 * Launches a piece once, in OnStarted, from whatever configuration SetConfig has stored by then;
 * later changes have no effect on its flight.
 */
#include "minigames/vadozedo/NestAttacker.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/Rigidbody2D.h"

#include <fmt/format.h>

namespace Fizzmoor::VadoZedo {

void NestAttacker::OnCreated() { mRigidbody2D = GetComponent<engine::Rigidbody2D>(); }

void NestAttacker::OnStarted() {
    engine::Rigidbody2D* body = mRigidbody2D.get();
    if (!body) {
        engine::LogError(fmt::format("NestAttacker: no 2D body on {}", gameObject().GetSceneObjectPath()));
        return;
    }
    // The z part is dropped for the 2D body. As an impulse, its effect on speed depends on the
    // body's mass.
    body->AddForce({config.initialImpulseVelocity.x, config.initialImpulseVelocity.y}, engine::ForceMode2D::Impulse);
    body->AddTorque(config.initialTorque, engine::ForceMode2D::Impulse);
}

}  // namespace Fizzmoor::VadoZedo
