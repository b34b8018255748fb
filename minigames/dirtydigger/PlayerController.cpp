/*
 * Caches the digger's Rigidbody at creation, so the two must share one object.
 */
#include "minigames/dirtydigger/PlayerController.h"

#include "engine/core/GameObject.h"
#include "engine/physics3d/Rigidbody.h"

namespace Fizzmoor::DirtyDigger {

void PlayerController::OnCreated() { rigidBody = GetComponent<engine::Rigidbody>(); }

}  // namespace Fizzmoor::DirtyDigger
