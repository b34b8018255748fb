#pragma once

#include <functional>

namespace Fizzmoor::Common {

// Scene wiring raised after a delay (seconds of scaled game time).
struct DelayableEvent {
    std::function<void()> events;
    float delay = 0.0f;
};

}  // namespace Fizzmoor::Common
