/*
 * Reads a reference object's place at the moment of the call and hands it to the listeners.
 */
#include "buildingblocks/timedevents/FireEventOnPositionAndRotation.h"

namespace Fizzmoor::Common {

void FireEventOnPositionAndRotation::FireEvents() {
    engine::GameObject* reference = referenceOverride ? referenceOverride.get() : &gameObject();
    const engine::Transform& transform = reference->transform();
    const bool local = coordinatesSpace == CoordinatesSpace::Local;
    // The fields are stored before Invoke, so a listener that reads them from the component gets
    // the current firing's values.
    coordinatesReference = reference;
    eventPosition = local ? transform.localPosition() : transform.position();
    eventRotation = local ? transform.localRotation() : transform.rotation();
    triggeredEvents.Invoke(reference, eventPosition, eventRotation);
}

}  // namespace Fizzmoor::Common
