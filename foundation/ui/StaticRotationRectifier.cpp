/*
 * Applied once at start, so later turns of the target stay.
 */
#include "foundation/ui/StaticRotationRectifier.h"

#include "engine/core/Transform.h"

void StaticRotationRectifier::OnStarted() {
    if (engine::GameObject* object = target.get()) object->transform().SetRotation(targetRotation);
}
