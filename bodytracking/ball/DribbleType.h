/*
 * Classifies a dribble by the hand or hands involved and turns the class into a short word for
 * debug output.
 */
#pragma once

#include <string>

namespace Lumo {

enum class DribbleType { Unknown = 0, Left = 1, Right = 2, LeftToRightCrossover = 3, RightToLeftCrossover = 4 };

struct DribbleTypeExtension {
    // "left", "right", "leftToRight", "rightToLeft"; "unknown" otherwise.
    static std::string ToDebugString(DribbleType type) {
        switch (type) {
        case DribbleType::Left: return "left";
        case DribbleType::Right: return "right";
        case DribbleType::LeftToRightCrossover: return "leftToRight";
        case DribbleType::RightToLeftCrossover: return "rightToLeft";
        // Also catches integers cast to the enum that match no enumerator, such as 9.
        default: return "unknown";
        }
    }
};

}  // namespace Lumo
