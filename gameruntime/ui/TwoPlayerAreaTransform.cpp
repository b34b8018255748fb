/*
 * Both public methods share one shift and differ in which stored type they pass. It moves x alone,
 * and None returns the position unchanged.
 */
#include "gameruntime/ui/TwoPlayerAreaTransform.h"

namespace Fizzmoor::Common {

glm::vec3 TwoPlayerAreaTransform::Shift(TransformType type, glm::vec3 position, float areaWidth) {
    switch (type) {
        // With a width of 8, x = -2 becomes 2 here, and 2 becomes -2 in the next case.
        case TransformType::FromLeftToRight: position.x += areaWidth / 2.0f; break;
        case TransformType::FromRightToLeft: position.x -= areaWidth / 2.0f; break;
        case TransformType::None: break;
    }
    return position;
}

glm::vec3 TwoPlayerAreaTransform::TransformPosePosition(glm::vec3 position, float areaWidth) const {
    return Shift(poseTransform, position, areaWidth);
}

glm::vec3 TwoPlayerAreaTransform::TransformTargetPosition(glm::vec3 position, float areaWidth) const {
    return Shift(targetTransform, position, areaWidth);
}

}  // namespace Fizzmoor::Common
