#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Slider.h"

namespace Fizzmoor::Common {

// A developer slider for the engine's time scale: set to 1 on activation, then read every frame.
// At 0 everything on scaled time stops, the event bus's delays and cooldowns included.
class SetTimeScale : public engine::Component {
public:
    engine::Ref<engine::ui::Slider> slider;

    void OnActivated() override;
    void OnFrame() override;
};

}  // namespace Fizzmoor::Common
