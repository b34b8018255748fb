/*
 * Polls the key once per frame and passes its press on.
 */
#include "buildingblocks/timedevents/FireEventOnKeyDown.h"

#include "engine/input/Input.h"

namespace Fizzmoor::Common {

void FireEventOnKeyDown::OnFrame() {
    if (engine::Input::KeyDown(triggeringKey)) triggeredEvent.Invoke();
}

}  // namespace Fizzmoor::Common
