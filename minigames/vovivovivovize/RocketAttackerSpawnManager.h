#pragma once

#include "buildingblocks/spawning/PoseNodeAttackerSpawnManager.h"
#include "engine/core/Ref.h"
#include "minigames/vovivovivovize/CannonBehaviour.h"
#include "minigames/vovivovivovize/RocketAttacker.h"
#include "minigames/vovivovivovize/RocketWranglerGameConfig.h"

#include <memory>
#include <vector>

namespace Fizzmoor::RocketWrangler {

// One player's rocket spawner: fires rockets out of its cannon at free body points of the player,
// less often but faster as the game goes on; a rocket that hits costs a life. Main thread.
class RocketAttackerSpawnManager : public Fizzmoor::Common::PoseNodeAttackerSpawnManager<RocketAttacker> {
public:
    std::shared_ptr<const RocketWranglerGameConfig> gameConfig;
    engine::Ref<CannonBehaviour> cannon;

    void StartSpawn(int playerIndex, Fizzmoor::Common::PoseFollower* follower, std::vector<engine::Prefab> templates);
    RocketAttacker* SpawnAttacker(int player, Key nodeToAttackKey, engine::GameObject& nodeToAttackObject,
                                  int attackerTemplateIndex, const std::set<Key>& validNodes) override;
    float NextSpawnTimeDelegate() const;
    void HandleRocketExpired(RocketAttacker& rocket, const RocketAttacker::RocketAttackerConfig& config);
    void HandleRocketHitTarget(RocketAttacker& rocket, const RocketAttacker::RocketAttackerConfig& config, glm::vec2 position);
    void ReturnNodeAndAttackerBackToPool(const RocketAttacker::RocketAttackerConfig& config);

private:
    const RocketWranglerGameConfig& Config() const;
};

}  // namespace Fizzmoor::RocketWrangler
