#pragma once

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "gameruntime/definitions/ObjectLabel.h"

#include <memory>
#include <optional>
#include <vector>

namespace engine {
class Collider2D;
class Sprite;
class SpriteRenderer;
}  // namespace engine

namespace Fizzmoor::Common {

class RBEventTrigger;

// A player's net in the claw game: it asks for one kind of object at a time (shown by its hint
// picture), every kind once per cycle in random order. An object tagged "NestAttacker" of the
// awaited kind that enters the net publishes the carrying player's trigger, pops the score one unit
// above the net and switches the net's collider off for `delayWhenSwitchingTargets` seconds; a
// wrong kind raises onWrongItem. An object labelled First (the one in a claw) is destroyed in the
// net either way. The awaited kind changes only when SetNextObject is called.
class Net : public engine::Component {
public:
    static constexpr const char* kDeliveryTag = "NestAttacker";

    struct ClawObject {
        ObjectLabel::Key key = ObjectLabel::Key::PlayerOne;
        std::shared_ptr<engine::Sprite> hintSprite;
    };

    engine::Prefab popScore;
    engine::Ref<engine::SpriteRenderer> hintRenderer;
    engine::Ref<engine::Collider2D> mCollider;
    std::vector<ClawObject> objects;
    engine::Ref<RBEventTrigger> player1CaughtObjectTrigger;
    engine::Ref<RBEventTrigger> player2CaughtObjectTrigger;
    float delayWhenSwitchingTargets = 1.0f;
    engine::Event<> onWrongItem;

    std::optional<ClawObject> awaitingObject;
    std::vector<ClawObject> availableObjects;

    // Takes the next kind of the cycle (a new shuffled cycle when every kind was asked).
    void SetNextObject();
    // The collider off for `delayTime` seconds, then on again.
    engine::Task<void> ToggleCollider(float delayTime);

    void OnCreated() override;
    void OnStarted() override;
    void OnOverlapBegan2D(engine::Collider2D& other) override;
};

}  // namespace Fizzmoor::Common
