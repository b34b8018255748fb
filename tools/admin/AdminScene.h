#pragma once

#include "engine/core/Scene.h"

namespace Fizzmoor::Common {

// The staff-only admin tool as a scene of its own ("AdminScene"): an event system, the admin
// scene manager with the admin screen's template, inactive behind the password panel, which opens
// it on the password whose digest the global configuration holds. Nothing in the game loads it.
class AdminScene {
public:
    static constexpr const char* kSceneName = "AdminScene";
    static void Build(engine::Scene& scene);
    static void Register();
};

}  // namespace Fizzmoor::Common
