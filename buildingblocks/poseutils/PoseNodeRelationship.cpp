/*
 * Reads both objects' current world heights on every call and keeps no result.
 */
#include "buildingblocks/poseutils/PoseNodeRelationship.h"

#include "engine/core/GameObject.h"

namespace Fizzmoor::Common {

bool PoseNodeRelationship::Satisfied() const {
    engine::GameObject* first = poseTarget1.get();
    engine::GameObject* second = poseTarget2.get();
    if (!first || !second) return false;
    const float y1 = first->transform().position().y;
    const float y2 = second->transform().position().y;
    switch (compare) {
        case Comparison::HigherThan: return y1 > y2;
        case Comparison::LowerThan: return y1 < y2;
    }
    // Reached only when `compare` holds neither enumerator, such as 0; equal heights have already
    // returned false.
    return false;
}

}  // namespace Fizzmoor::Common
