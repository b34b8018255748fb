#pragma once

#include "engine/core/Component.h"
#include "engine/reactive/ReactiveProperty.h"

#include <cstdint>

namespace Fizzmoor::Common {

// The lock state of a landing tile: progress 0 to 100; below 100 the tile is locked.
class MetaGameUnlockable : public engine::Component {
public:
    static constexpr int32_t kUnlocked = 100;
    engine::ReactiveProperty<int32_t> progress{0};
};

}  // namespace Fizzmoor::Common
