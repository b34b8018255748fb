#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <cstdint>

namespace engine {
class GameObject;
}

namespace Fizzmoor::Common {

// Whether one body-point object is above (or below) another, by world y. Main thread.
class PoseNodeRelationship : public engine::Component {
public:
    enum class Comparison : int32_t { HigherThan = 1, LowerThan = 2 };

    engine::Ref<engine::GameObject> poseTarget1;
    engine::Ref<engine::GameObject> poseTarget2;
    Comparison compare = Comparison::HigherThan;

    // HigherThan: target 1 strictly above target 2; LowerThan: strictly below. False without both.
    bool Satisfied() const;
};

}  // namespace Fizzmoor::Common
