/*
 * Loads a boat with random cargo when it starts and ties each piece to the deck with a breakable
 * spring. SpawnItemsRandomly picks a template, finds a point on the deck, creates the item and
 * joins its body to the boat's. The bodies that were joined are collected in generatedObjects.
 */
#include "minigames/common/BoatBehaviour.h"

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/physics2d/SpringJoint2D.h"

#include <fmt/format.h>

namespace Fizzmoor::Common {

void BoatBehaviour::OnStarted() { SpawnItemsRandomly(kStartingCargo); }

void BoatBehaviour::SpawnItemsRandomly(int count) {
    if (count <= 0) return;
    engine::Collider2D* deck = collider.get();
    engine::Rigidbody2D* boat = rigidbody.get();
    // All needs are checked before the loop, so a boat with a missing part gets no cargo at all.
    if (!deck || !boat || itemTemplates.empty()) {
        engine::LogError(fmt::format("BoatBehaviour: {} needs its deck collider, its body and cargo templates",
                                     gameObject().GetSceneObjectPath()));
        return;
    }
    for (int i = 0; i < count; ++i) {
        const auto& chosen =
            itemTemplates[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(itemTemplates.size())))];
        const engine::Bounds2D deckBounds = deck->bounds();
        const float x = engine::Random::Range(deckBounds.min().x, deckBounds.max().x);
        // The query starts one unit above the deck's top at a random x, so the closest point lies
        // on the upper side even where the deck isn't flat.
        const glm::vec2 spawnPoint = deck->ClosestPoint({x, deckBounds.max().y + 1.0f});
        engine::GameObject& item = engine::Instantiate(chosen, *gameObject().scene(), glm::vec3(spawnPoint, 0.0f));
        auto* body = item.GetComponent<engine::Rigidbody2D>();
        if (!body) {
            engine::LogError(fmt::format("BoatBehaviour: cargo {} has no 2D body; it is removed", item.name()));
            // A removed item is not replaced, so fewer than `count` pieces may end up on the boat.
            engine::Destroy(&item);
            continue;
        }
        auto& spring = item.AddComponent<engine::SpringJoint2D>();
        // Joined bodies would otherwise stop colliding with each other, and the cargo could sink
        // through the deck.
        spring.SetEnableCollision(true);
        // Both automatic settings go off first, so that the distance and the connected anchor set
        // by hand below stay as given.
        spring.SetAutoConfigureConnectedAnchor(false);
        spring.SetAutoConfigureDistance(false);
        spring.SetDistance(kSpringDistance);
        const auto* itemCollider = item.GetComponentInChildren<engine::Collider2D>();
        const float centreX = itemCollider ? itemCollider->bounds().center.x : spawnPoint.x;
        // Both anchors are points carried into their bodies' frames: the cargo's under its centre at
        // the deck's bottom, the boat's at the spawn point on the deck, so the spring holds the
        // cargo down on the deck wherever the boat is.
        const glm::vec3 anchor = item.transform().InverseTransformPoint({centreX, deckBounds.min().y, 0.0f});
        spring.SetAnchor({anchor.x, anchor.y});
        spring.SetConnectedBody(boat);
        const glm::vec3 connected = boat->transform().InverseTransformPoint({spawnPoint, 0.0f});
        spring.SetConnectedAnchor({connected.x, connected.y});
        spring.SetBreakForce(kSpringBreakForce);
        generatedObjects.emplace_back(body);
    }
}

}  // namespace Fizzmoor::Common
