#pragma once

#include "buildingblocks/spawning/PoseNodeAttackerSpawnManager.h"
#include "minigames/shakeitoff/ShakeItOffGameConfig.h"
#include "minigames/shakeitoff/StickyAttacker.h"

#include <memory>
#include <vector>

namespace Fizzmoor::ShakeItOff {

// One player's creature spawner: puts sticky creatures on free body points of the player, less
// often as the game goes on, and reports their score changes. Main thread.
class StickyAttackerSpawnManager : public Fizzmoor::Common::PoseNodeAttackerSpawnManager<StickyAttacker> {
public:
    std::shared_ptr<const ShakeItOffGameConfig> config;

    void StartSpawning(int playerIndex, Fizzmoor::Common::PoseFollower* follower, std::vector<engine::Prefab> templates,
                       std::vector<Key> normalNodeKeys, std::vector<Key> hardNodeKeys);
    StickyAttacker* SpawnAttacker(int player, Key nodeToAttackKey, engine::GameObject& nodeToAttackObject,
                                  int attackerTemplateIndex, const std::set<Key>& validNodes) override;
    // A creature shaken off the body point it was made on: the count, the point and the template
    // come back, then its points are reported.
    void HandleJointBroken(const AttackerConfig& config, int scoreDelta, glm::vec3 position);
    void HandleJointCreated(const AttackerConfig& config, int scoreDelta, glm::vec3 position);
    // A creature gone before it stuck: its body point and template come back.
    void HandleRemoved(const AttackerConfig& config);
    // Raises scoreChanged for the config's player.
    void ReportScoreChange(const AttackerConfig& config, int scoreDelta, glm::vec3 position);
    float NextSpawnTimeDelegate() const;

private:
    std::vector<Key> allowed_;
};

}  // namespace Fizzmoor::ShakeItOff
