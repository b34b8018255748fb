#pragma once

#include "engine/core/Component.h"
#include "engine/reactive/Event.h"

namespace Fizzmoor::Common {

// Fires triggeredEvents each time the object is activated (and when it first is).
class FireEventOnEnable : public engine::Component {
public:
    engine::Event<> triggeredEvents;

    void OnActivated() override { triggeredEvents.Invoke(); }
};

}  // namespace Fizzmoor::Common
