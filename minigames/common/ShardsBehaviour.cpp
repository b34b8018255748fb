/*
 * Replaces a broken object with a burst of smaller, labelled bodies. The per-player entry points
 * feed SpawnPlankShards, which draws a count and passes its own position to Scatter. Scatter is
 * static and works only on its arguments, so other breakable objects can use it and receive the
 * new objects back.
 */
#include "minigames/common/ShardsBehaviour.h"

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics2d/Rigidbody2D.h"

#include <fmt/format.h>

namespace Fizzmoor::Common {

void ShardsBehaviour::SpawnPlankShardsForPlayer1() { SpawnPlankShards(ObjectLabel::Key::PlayerOne); }

void ShardsBehaviour::SpawnPlankShardsForPlayer2() { SpawnPlankShards(ObjectLabel::Key::PlayerTwo); }

void ShardsBehaviour::SpawnPlankShards(std::optional<ObjectLabel::Key> playerLabel) {
    if (!playerLabel) {
        engine::LogWarning(kNoPlayerLabel);
        return;
    }
    // The integer Range leaves out its upper bound, as the template draw in Scatter also relies
    // on, so Range(5, 10) yields 5 to 9.
    const int count = engine::Random::Range(kMinimumShards, kMaximumShards + 1);
    const glm::vec3 at = transform().position();
    Scatter(*gameObject().scene(), nextLevelShards, count, {at.x, at.y}, *playerLabel);
}

std::vector<engine::GameObject*> ShardsBehaviour::Scatter(engine::Scene& scene,
                                                          const std::vector<engine::Prefab>& templates, int count,
                                                          glm::vec2 at, ObjectLabel::Key playerLabel) {
    std::vector<engine::GameObject*> made;
    // Also keeps a negative count from becoming a huge size in reserve.
    if (count <= 0) return made;
    // With no templates there is no valid index to draw below.
    if (templates.empty()) {
        engine::LogError(fmt::format("ShardsBehaviour: no shard templates for {} shards", count));
        return made;
    }
    made.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const auto& chosen = templates[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(templates.size())))];
        engine::GameObject& shard = engine::Instantiate(chosen, scene, glm::vec3(at, 0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        auto* body = shard.GetComponent<engine::Rigidbody2D>();
        // The shard's own body is preferred; otherwise one on a child takes the push.
        if (!body) body = shard.GetComponentInChildren<engine::Rigidbody2D>();
        if (body) {
            // The vertical part is at least 1, so the burst always goes upwards while spreading
            // evenly left and right.
            const glm::vec2 impulse(engine::Random::Range(-10.0f, 10.0f), engine::Random::Range(1.0f, 5.0f));
            body->AddForceAtPosition(impulse, at, engine::ForceMode2D::Impulse);
        } else {
            engine::LogWarning(fmt::format("ShardsBehaviour: shard {} has no 2D body to push", shard.name()));
        }
        // Labelling does not depend on the push: a shard without a body still carries its player.
        FirstLabelOrNew(shard).AddLabel(playerLabel);
        made.push_back(&shard);
    }
    return made;
}

ObjectLabel& ShardsBehaviour::FirstLabelOrNew(engine::GameObject& object) {
    if (auto* label = object.GetComponent<ObjectLabel>()) return *label;
    if (auto* label = object.GetComponentInChildren<ObjectLabel>(true)) return *label;
    return object.AddComponent<ObjectLabel>();
}

}  // namespace Fizzmoor::Common
