/*
 * Adds to the body's current mass, so calls pile up: ten at the default step add 0.3. Without a
 * body it only logs an error.
 */
#include "minigames/common/WeightGain.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/Rigidbody2D.h"

namespace Fizzmoor::Common {

void WeightGain::GainWeight() {
    engine::Rigidbody2D* body = rigidbody2D.get();
    if (!body) {
        engine::LogError("WeightGain on " + gameObject().GetSceneObjectPath() + ": no rigid body to make heavier");
        return;
    }
    body->SetMass(body->mass() + massInc);
}

}  // namespace Fizzmoor::Common
