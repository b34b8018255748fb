#pragma once

#include "engine/core/Component.h"
#include "engine/input/KeyCode.h"
#include "engine/reactive/Event.h"

namespace Fizzmoor::Common {

// Fires triggeredEvent in the frame triggeringKey (a keyboard or remote key) goes down.
class FireEventOnKeyDown : public engine::Component {
public:
    engine::KeyCode triggeringKey = engine::KeyCode::None;
    engine::Event<> triggeredEvent;

    void OnFrame() override;
};

}  // namespace Fizzmoor::Common
