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
}

namespace Fizzmoor::ClawSquat {

// The net the claws drop their catches into. It asks for one kind of object at a time (its hint
// picture shows which); a catch of that kind publishes the catching player's bus trigger, pops a
// score above the net and shuts the net for `delayWhenSwitchingTargets` seconds. A catch of any
// other kind raises onWrongItem. Only colliders tagged "NestAttacker" count. The scene calls
// SetNextObject to ask for the next kind. Main thread (trigger overlaps).
class Net : public engine::Component {
public:
    static constexpr const char* kCatchTag = "NestAttacker";

    struct ClawObject {
        Fizzmoor::Common::ObjectLabel::Key key = Fizzmoor::Common::ObjectLabel::Key::Red;
        std::shared_ptr<engine::Sprite> hintSprite;
    };

    std::vector<ClawObject> clawObjects;
    // Shows the asked kind.
    engine::Ref<engine::SpriteRenderer> hintRenderer;
    engine::Ref<Fizzmoor::Common::RBEventTrigger> player1CaughtObjectTrigger;
    engine::Ref<Fizzmoor::Common::RBEventTrigger> player2CaughtObjectTrigger;
    // Made one unit above the net at each right catch.
    std::optional<engine::Prefab> popScore;
    float delayWhenSwitchingTargets = 1.0f;
    engine::Event<> onWrongItem;
    // The net's own collider, taken at creation.
    engine::Ref<engine::Collider2D> netCollider;
    // The kinds not yet asked in this round, and the one asked now.
    std::vector<ClawObject> availableObjects;
    std::optional<ClawObject> awaitedObject;

    // Takes the next kind from the shuffled kinds left (all of them again once none is left) and
    // shows its hint.
    void SetNextObject();

    void OnCreated() override;
    void OnStarted() override;
    void OnOverlapBegan2D(engine::Collider2D& other) override;

private:
    engine::Task<void> ToggleCollider();
};

}  // namespace Fizzmoor::ClawSquat
