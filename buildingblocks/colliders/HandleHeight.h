#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Slider.h"

namespace Fizzmoor::Common {

// Eases this object's local height toward the value of a slider. Main thread.
class HandleHeight : public engine::Component {
public:
    // Its value is the wanted local height.
    engine::Ref<engine::ui::Slider> hightSlider;

    void OnFrame() override;
};

}  // namespace Fizzmoor::Common
