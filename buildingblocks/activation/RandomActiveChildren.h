#pragma once

#include "engine/core/Component.h"

namespace Fizzmoor::Common {

// ActiveAChild: with probability `chance`, activates one child of the object chosen uniformly.
class RandomActiveChildren : public engine::Component {
public:
    float chance = 0.0f;

    void ActiveAChild();
};

}  // namespace Fizzmoor::Common
