#pragma once

#include "engine/core/Component.h"

namespace Lumo {
class PoseDetection;
}

namespace Fizzmoor::Common {

// An object sent at one body point of a player by an attacker spawner; it gets every pose
// detection while it lives.
class PoseNodeAttacker : public engine::Component {
public:
    virtual void PoseDetected(const Lumo::PoseDetection& detection) = 0;
};

}  // namespace Fizzmoor::Common
