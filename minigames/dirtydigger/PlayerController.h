#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <memory>

namespace engine {
class Rigidbody;
}

namespace Fizzmoor::DirtyDigger {

struct DirtyDiggerGameConfig;

// Holds a player's digger body for the rule, which applies the jumps to it. Main thread.
class PlayerController : public engine::Component {
public:
    std::shared_ptr<const DirtyDiggerGameConfig> config;
    bool enableDebug = false;
    // Looked up on its own object at creation.
    engine::Ref<engine::Rigidbody> rigidBody;

    void OnCreated() override;
};

}  // namespace Fizzmoor::DirtyDigger
