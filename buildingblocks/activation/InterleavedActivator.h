#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

#include <vector>

namespace Fizzmoor::Common {

// Activate(offset): object i is active exactly when i modulo `interval` equals `offset` (with an
// interval of 0: when i equals offset).
class InterleavedActivator : public engine::Component {
public:
    int interval = 1;
    std::vector<engine::Ref<engine::GameObject>> objects;

    void Activate(int offset);
};

}  // namespace Fizzmoor::Common
