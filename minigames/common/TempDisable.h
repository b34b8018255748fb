#pragma once

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <vector>

namespace engine {
class Collider2D;
}

namespace Fizzmoor::Common {

// A collider blackout when the object starts: every collider of `components` off, `enableDelay`
// seconds of game time later on again.
class TempDisable : public engine::Component {
public:
    std::vector<engine::Ref<engine::Collider2D>> components;
    float enableDelay = 1.0f;

    engine::Task<void> DisableComponents();

    void OnStarted() override;
};

}  // namespace Fizzmoor::Common
