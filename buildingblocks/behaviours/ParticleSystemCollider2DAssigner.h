#pragma once

#include "gameruntime/eventbus/ObjectSpawnChannel.h"
#include "gameruntime/eventbus/RBEvent.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

#include <memory>
#include <string>
#include <vector>

namespace Fizzmoor::Common {

// Registers the 2D colliders of the scene objects with any of colliderTags as trigger colliders
// of its own particle system: those present at the start (tags in order), then every tagged
// object announced on the spawn channel. Main thread.
class ParticleSystemCollider2DAssigner : public engine::Component {
public:
    static constexpr const char* kMissingSystemError =
        "Could not find a particle system component on the weather particle system game object!";
    static constexpr const char* kMissingColliderError = "Collider2D doesn't exist in object ";

    std::vector<std::string> colliderTags;
    std::shared_ptr<ObjectSpawnChannel> objectSpawnChannel;
    engine::Ref<engine::ParticleSystem> ps;

    // Appends the object's collider when its tag is listed and it has one.
    void AddNewColliderIfNeeded(const engine::Ref<engine::GameObject>& obj);
    // Drops the slots of destroyed colliders and of the event's sender, last to first.
    void CleanUpEmptyColliderSlotsIfNeeded(const RBEvent& event);

    void OnStarted() override;

private:
    bool Listed(const std::string& tag) const;
};

}  // namespace Fizzmoor::Common
