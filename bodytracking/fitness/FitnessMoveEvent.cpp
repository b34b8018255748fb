/*
 * Turns a finished event into one line of debug text. Description reads type first, then only the
 * field group that belongs to it, and hands enum values and node indexes to the small naming
 * helpers. Values outside an enum or the node table become placeholder text, so an odd event can
 * still be printed.
 */
#include "bodytracking/fitness/FitnessMoveEvent.h"

#include "bodytracking/records/BasicUtils.h"
#include "bodytracking/records/PoseConfig.h"

namespace Lumo {

namespace {

std::string ShortName(int node) {
    // The range check comes before the cast, since a negative index would turn into a huge
    // unsigned one.
    if (node < 0 || node >= static_cast<int>(PoseConfig::kPoseNodeShortNames.size())) return "?";
    return std::string(PoseConfig::kPoseNodeShortNames[static_cast<std::size_t>(node)]);
}

}  // namespace

std::string FitnessMoveEvent::FitnessMoveEventTypeToString(FitnessMoveEventType type) {
    switch (type) {
    case FitnessMoveEventType::NodeEvent: return "[Node]";
    case FitnessMoveEventType::MultiNodeEvent: return "[MultiNode]";
    case FitnessMoveEventType::TwoNodeOffsetEvent: return "[TwoNodeOff]";
    case FitnessMoveEventType::TwoNodeDistanceEvent: return "[TwoNodeDis]";
    }
    // Reached only by a value outside the enum, as each member returns above.
    return "[Unknown]";
}

std::string FitnessMoveEvent::EventDirectionToString(FitnessMoveEventDirection direction) {
    switch (direction) {
    case FitnessMoveEventDirection::Up: return "Up";
    case FitnessMoveEventDirection::Down: return "Down";
    case FitnessMoveEventDirection::Left: return "Left";
    case FitnessMoveEventDirection::Right: return "Right";
    }
    return "Unknown";
}

// Increase and Decrease print as Up and Down, so in debug text a distance event shares its words
// with the vertical directions; the leading type label tells them apart.
std::string FitnessMoveEvent::EventValueDirectionToString(FitnessMoveEventValueDirection direction) {
    switch (direction) {
    case FitnessMoveEventValueDirection::Increase: return "Up";
    case FitnessMoveEventValueDirection::Decrease: return "Down";
    }
    return "Unknown";
}

std::string FitnessMoveEvent::Description() const {
    std::string text = FitnessMoveEventTypeToString(type) + "[" + std::to_string(id) + "]";
    double amplitude = 0;
    // Cleared for an unknown type, which has no amplitude to print; its line still carries the id
    // and the duration, as in "[Unknown][7] d=" and the time.
    bool known = true;
    switch (type) {
    case FitnessMoveEventType::NodeEvent:
        text += " " + ShortName(nodeEventNodeIndex) + " " + EventDirectionToString(nodeEventDirection);
        amplitude = nodeEventAmplitude;
        break;
    case FitnessMoveEventType::MultiNodeEvent:
        // Gives the number of nodes instead of their names, for example "6-node Up".
        text += " " + std::to_string(multiNodeEventNodeIndexes.size()) + "-node" + " " + EventDirectionToString(multiNodeEventDirection);
        amplitude = multiNodeEventAmplitude;
        break;
    case FitnessMoveEventType::TwoNodeOffsetEvent:
        text += " " + ShortName(twoNodeOffsetEventNodeIndex1) + "-" + ShortName(twoNodeOffsetEventNodeIndex2) + " " +
                EventDirectionToString(twoNodeOffsetEventDirection);
        amplitude = twoNodeOffsetEventAmplitude;
        break;
    case FitnessMoveEventType::TwoNodeDistanceEvent:
        text += " " + ShortName(twoNodeDistanceEventNodeIndex1) + "-" + ShortName(twoNodeDistanceEventNodeIndex2) + " " +
                EventValueDirectionToString(twoNodeDistanceEventDirection);
        amplitude = twoNodeDistanceEventAmplitude;
        break;
    default:
        known = false;
    }
    // Appended after the switch so that the four kinds share one amplitude format.
    if (known) text += " " + BasicUtils::ToString(amplitude, 2);
    return text + " d=" + BasicUtils::ToString(Duration(), 3);
}

}  // namespace Lumo
