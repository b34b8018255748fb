/*
 * Switches the listed colliders off at start and on again after one delay.
 */
#include "minigames/common/TempDisable.h"

#include "engine/async/Awaitables.h"
#include "engine/physics2d/Collider2D.h"

namespace Fizzmoor::Common {

void TempDisable::OnStarted() { DisableComponents().Forget("TempDisable.DisableComponents"); }

engine::Task<void> TempDisable::DisableComponents() {
    // The copy makes both loops cover the same colliders, even if components changes during the
    // wait.
    const std::vector<engine::Ref<engine::Collider2D>> colliders = components;
    for (const auto& collider : colliders) {
        if (collider) collider->SetEnabled(false);
    }
    co_await engine::Delay(enableDelay, destroyCancellationToken());
    for (const auto& collider : colliders) {
        if (collider) collider->SetEnabled(true);
    }
}

}  // namespace Fizzmoor::Common
