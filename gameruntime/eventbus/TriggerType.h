#pragma once

#include <cstdint>
#include <string>

namespace Fizzmoor::Common {

// What makes an event trigger publish.
enum class TriggerType : int32_t {
    Collision = 0,
    MovementDistance = 1,
    CrazyMotion = 2,
    TimingBase = 3,
    Custom = 4,
    EventCombiner = 5,
    EventCounter = 6
};

// The member name; the number as text for a value outside the enumeration.
std::string ToString(TriggerType type);

}  // namespace Fizzmoor::Common
