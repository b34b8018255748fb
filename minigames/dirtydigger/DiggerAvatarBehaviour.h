#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <glm/vec3.hpp>

namespace engine {
class Collider3D;
class FeedbackPlayer;
}  // namespace engine

namespace Fizzmoor::DirtyDigger {

class CaveMap;

// A player's digger: plays its feedback when its cave reports a row hit or a row broken. Main thread.
class DiggerAvatarBehaviour : public engine::Component {
public:
    engine::Ref<engine::FeedbackPlayer> rowHitFeedback;
    engine::Ref<engine::FeedbackPlayer> rowBrokenFeedback;
    engine::Ref<CaveMap> caveMap;
    // Taken from its own object at creation.
    engine::Ref<engine::Collider3D> avatarCollider;

    void HandleRowHit(int playerIndex, const glm::vec3& position);
    void HandleRowBroken(int playerIndex, const glm::vec3& position);

    void OnCreated() override;
    void OnStarted() override;
};

}  // namespace Fizzmoor::DirtyDigger
