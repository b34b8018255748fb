/*
 * Looks the pucks up afresh on every call, so no list of them is kept.
 */
#include "minigames/common/DestroyAllPucks.h"

#include "engine/core/SceneManager.h"
#include "minigames/common/Puck.h"

namespace Fizzmoor::Common {

void DestroyAllPucks::DestroyPucksInScene() {
    for (Puck* puck : engine::FindObjectsOfType<Puck>()) puck->Destroy();
}

}  // namespace Fizzmoor::Common
