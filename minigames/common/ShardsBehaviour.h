#pragma once

#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "gameruntime/definitions/ObjectLabel.h"

#include <glm/vec2.hpp>

#include <optional>
#include <vector>

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace Fizzmoor::Common {

// A flying shard that bursts into 5 to 9 smaller shards (`nextLevelShards`) which keep the player
// who broke it. The scene calls the player's burst when a shard carrying that player is destroyed.
class ShardsBehaviour : public engine::Component {
public:
    static constexpr const char* kNoPlayerLabel =
        "Shard destroyed, but no player label associated. Returning without adding shards.";
    static constexpr int kMinimumShards = 5;
    static constexpr int kMaximumShards = 9;

    std::vector<engine::Prefab> nextLevelShards;

    void SpawnPlankShardsForPlayer1();
    void SpawnPlankShardsForPlayer2();
    void SpawnPlankShards(std::optional<ObjectLabel::Key> playerLabel);

    // Creates `count` shards from templates drawn uniformly at `at` with no rotation, each pushed
    // by an impulse of (U[-10, 10], U[1, 5]) at `at` and labelled `playerLabel` (on its first
    // ObjectLabel, one added to the shard when it has none). Shared with the logs that break.
    static std::vector<engine::GameObject*> Scatter(engine::Scene& scene, const std::vector<engine::Prefab>& templates,
                                                    int count, glm::vec2 at, ObjectLabel::Key playerLabel);
    // The first ObjectLabel of the object or its children; one is added to the object when none.
    static ObjectLabel& FirstLabelOrNew(engine::GameObject& object);
};

}  // namespace Fizzmoor::Common
