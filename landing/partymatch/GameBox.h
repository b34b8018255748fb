#pragma once

#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"

#include <cstdint>

namespace engine {
class FeedbackPlayer;
class GameObject;
class Rigidbody2D;
}  // namespace engine

namespace Fizzmoor::Common {

class GameBoxesBehaviour;

// One breakable box of the box pick; holds the game of its box index, or nothing (index -1).
class GameBox : public engine::Component {
public:
    engine::Ref<engine::GameObject> gameParent;
    engine::Ref<engine::Rigidbody2D> rigidbody2D;
    engine::Ref<engine::FeedbackPlayer> showBoxContentFeedbacks;
    engine::Ref<engine::FeedbackPlayer> showBoxNoContentFeedbacks;
    engine::Ref<engine::GameObject> discoGlow;
    int32_t index = -1;
    engine::Ref<GameBoxesBehaviour> gameBoxesGroup;

    // With no icon template (no builder) the box stays empty; otherwise an icon is made under
    // gameParent with its isNew set.
    void SetupGameIcon(GameBoxesBehaviour& group, int32_t ind, const engine::Prefab* iconTemplate, bool isNew);
    // The moment the box breaks (bound in the template).
    void OnBroken();
    void OnAnimatedBoxBroken();
    void DisableCollision();
    void LockY();
};

}  // namespace Fizzmoor::Common
