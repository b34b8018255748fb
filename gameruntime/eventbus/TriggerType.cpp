/*
 * Names a trigger type for text such as the bus log.
 */
#include "gameruntime/eventbus/TriggerType.h"

namespace Fizzmoor::Common {

std::string ToString(TriggerType type) {
    switch (type) {
        case TriggerType::Collision: return "Collision";
        case TriggerType::MovementDistance: return "MovementDistance";
        case TriggerType::CrazyMotion: return "CrazyMotion";
        case TriggerType::TimingBase: return "TimingBase";
        case TriggerType::Custom: return "Custom";
        case TriggerType::EventCombiner: return "EventCombiner";
        case TriggerType::EventCounter: return "EventCounter";
    }
    // Reached only by a number cast to the type without a matching member: 9 gives "9". The switch
    // has no default, so compilers can warn about an unhandled member.
    return std::to_string(static_cast<int32_t>(type));
}

}  // namespace Fizzmoor::Common
