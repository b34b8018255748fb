/*
 * Picks the kind of object a net waits for and judges what enters it. Creation fills the pool that
 * the start then draws from. An accepted delivery publishes a trigger, pops the score and pauses
 * the collider, but draws no new kind.
 */
#include "minigames/common/Net.h"

#include "buildingblocks/events/RBEventTrigger.h"
#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "foundation/util/ListExtension.h"

#include <fmt/format.h>

#include <limits>

namespace Fizzmoor::Common {

void Net::OnCreated() { availableObjects = objects; }

void Net::OnStarted() { SetNextObject(); }

void Net::SetNextObject() {
    // With three kinds the pool shrinks to 2, 1, then 0, and the fourth call refills it, so the
    // last kind of one cycle can come first in the next.
    if (availableObjects.empty()) availableObjects = objects;
    if (availableObjects.empty()) {
        engine::LogWarning(fmt::format("Net {}: no kinds of objects to ask for", gameObject().GetSceneObjectPath()));
        // With nothing awaited, OnOverlapBegan2D ignores whatever enters.
        awaitingObject.reset();
        return;
    }
    // Seeded from the app-wide generator, so that seeded runs ask in the same order.
    Extensions::ListExtension::ShuffleFromEngineRandom(availableObjects);
    awaitingObject = availableObjects.front();
    availableObjects.erase(availableObjects.begin());
    if (engine::SpriteRenderer* hint = hintRenderer.get()) hint->sprite = awaitingObject->hintSprite;
}

void Net::OnOverlapBegan2D(engine::Collider2D& other) {
    if (!awaitingObject || !other.CompareTag(kDeliveryTag)) return;
    ObjectLabel* label = other.gameObject().GetComponentInParent<ObjectLabel>();
    if (!label) return;
    if (label->HasLabel(ObjectLabel::Key::First)) engine::Destroy(&label->gameObject());
    if (!label->HasLabel(awaitingObject->key)) {
        onWrongItem.Invoke();
        return;
    }
    // PlayerOne is tested first, so it wins if both labels are present; with neither, no trigger
    // is published but the pop and the collider pause still follow.
    RBEventTrigger* trigger = nullptr;
    if (label->HasLabel(ObjectLabel::Key::PlayerOne)) {
        trigger = player1CaughtObjectTrigger.get();
    } else if (label->HasLabel(ObjectLabel::Key::PlayerTwo)) {
        trigger = player2CaughtObjectTrigger.get();
    }
    if (trigger) trigger->PublishEventInternal();
    if (popScore.build) {
        engine::Instantiate(popScore, *gameObject().scene(), transform().position() + glm::vec3(0.0f, 1.0f, 0.0f));
    }
    ToggleCollider(delayWhenSwitchingTargets).Forget("Net.ToggleCollider");
}

engine::Task<void> Net::ToggleCollider(float delayTime) {
    // Looked up again after the wait, since the collider may be gone by then.
    engine::Ref<engine::Collider2D> collider = mCollider;
    if (engine::Collider2D* c = collider.get()) c->SetEnabled(false);
    co_await engine::Delay(delayTime, destroyCancellationToken());
    if (engine::Collider2D* c = collider.get()) c->SetEnabled(true);
}

}  // namespace Fizzmoor::Common
