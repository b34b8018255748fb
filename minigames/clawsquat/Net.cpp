/*
 * Asks for one object at a time and judges what touches its trigger. SetNextObject draws from a
 * shuffled list that is refilled only once it is empty, so each entry has its turn before a new
 * round. A tagged and labelled catch with the awaited key publishes its player's event; one with
 * another key raises onWrongItem. A match does not choose the next object here: SetNextObject has
 * to be called from outside.
 */
#include "minigames/clawsquat/Net.h"

#include "buildingblocks/events/RBEventTrigger.h"
#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "foundation/util/ListExtension.h"

#include <climits>

namespace Fizzmoor::ClawSquat {

using Fizzmoor::Common::ObjectLabel;

void Net::OnCreated() { netCollider = GetComponent<engine::Collider2D>(); }

void Net::OnStarted() {
    availableObjects = clawObjects;
    SetNextObject();
}

void Net::SetNextObject() {
    // A new round may open with the object that closed the last: after A, B, C the refilled list
    // can begin with C.
    if (availableObjects.empty()) availableObjects = clawObjects;
    if (availableObjects.empty()) {
        engine::LogWarning("Net: no objects to ask for");
        awaitedObject.reset();
        return;
    }
    // Drawn from the app's generator, so a seeded scene asks in the same order every run.
    Extensions::ListExtension::Shuffle(availableObjects, engine::Random::Range(0, INT_MAX));
    awaitedObject = availableObjects.front();
    availableObjects.erase(availableObjects.begin());
    if (engine::SpriteRenderer* hint = hintRenderer.get()) hint->sprite = awaitedObject->hintSprite;
}

void Net::OnOverlapBegan2D(engine::Collider2D& other) {
    if (!awaitedObject || !other.CompareTag(kCatchTag)) return;
    ObjectLabel* label = other.gameObject().GetComponentInParent<ObjectLabel>();
    if (!label) return;
    if (label->HasLabel(ObjectLabel::Key::First)) engine::Destroy(&label->gameObject());
    if (!label->HasLabel(awaitedObject->key)) {
        onWrongItem.Invoke();
        return;
    }
    // A match without a player's label publishes nothing, yet still gets the burst and the pause.
    if (label->HasLabel(ObjectLabel::Key::PlayerOne)) {
        if (Fizzmoor::Common::RBEventTrigger* trigger = player1CaughtObjectTrigger.get()) trigger->PublishEvent();
    } else if (label->HasLabel(ObjectLabel::Key::PlayerTwo)) {
        if (Fizzmoor::Common::RBEventTrigger* trigger = player2CaughtObjectTrigger.get()) trigger->PublishEvent();
    }
    if (popScore) engine::Instantiate(*popScore, *gameObject().scene(), transform().position() + glm::vec3(0.0f, 1.0f, 0.0f));
    ToggleCollider().Forget("Net.ToggleCollider");
}

engine::Task<void> Net::ToggleCollider() {
    engine::Ref<engine::Collider2D> own = netCollider;
    if (own) own->SetEnabled(false);
    co_await engine::Delay(delayWhenSwitchingTargets, destroyCancellationToken());
    // Tested again because the collider may have been destroyed during the wait.
    if (own) own->SetEnabled(true);
}

}  // namespace Fizzmoor::ClawSquat
