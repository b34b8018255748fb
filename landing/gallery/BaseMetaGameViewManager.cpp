/*
 * Hides a meta game while a mini-game scene runs and shows it again afterwards.
 */
#include "landing/gallery/BaseMetaGameViewManager.h"

#include "engine/core/GameObject.h"

namespace Fizzmoor::Common {

void BaseMetaGameViewManager::DeactivateForMiniGame() {
    gameObject().SetActive(false);
    if (presenter) presenter->gameObject().SetActive(false);
    if (eventSystem) eventSystem->gameObject().SetActive(false);
}

// Switches the objects on whatever their state was before, so one that was already off comes back
// active.
void BaseMetaGameViewManager::ReactivateAfterMiniGame() {
    gameObject().SetActive(true);
    if (presenter) presenter->gameObject().SetActive(true);
    if (eventSystem) eventSystem->gameObject().SetActive(true);
}

}  // namespace Fizzmoor::Common
