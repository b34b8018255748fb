/*
 * Copies the slider's value into the global time scale each frame; without a slider it does
 * nothing.
 */
#include "buildingblocks/activation/SetTimeScale.h"

#include "engine/time/Time.h"

namespace Fizzmoor::Common {

void SetTimeScale::OnActivated() {
    if (slider) slider->SetValue(1.0f);
}

void SetTimeScale::OnFrame() {
    if (slider) engine::Time::SetTimeScale(slider->value());
}

}  // namespace Fizzmoor::Common
