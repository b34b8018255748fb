/*
 * Makes creatures from templates on one player's body points and keeps the books for them. The
 * base class's schedule asks NextSpawnTimeDelegate for the wait and gets its creatures from
 * SpawnAttacker, which hooks three listeners to each one. Through these the creature later gives
 * back its count, point and template and reports its score changes. StartSpawning has to run
 * first, since it fills the list of points that every creature's config carries.
 */
#include "minigames/shakeitoff/StickyAttackerSpawnManager.h"

#include "engine/base/Log.h"

#include <memory>
#include <utility>

namespace Fizzmoor::ShakeItOff {

void StickyAttackerSpawnManager::StartSpawning(int playerIndex, Fizzmoor::Common::PoseFollower* follower,
                                               std::vector<engine::Prefab> templates, std::vector<Key> normalNodeKeys,
                                               std::vector<Key> hardNodeKeys) {
    // Both key lists are copied here before the call below moves them away. Normal keys go in
    // first, the order AttackerConfig expects.
    allowed_ = normalNodeKeys;
    allowed_.insert(allowed_.end(), hardNodeKeys.begin(), hardNodeKeys.end());
    StartSpawn(playerIndex, follower, std::move(templates), [this] { return NextSpawnTimeDelegate(); }, std::move(normalNodeKeys),
               std::move(hardNodeKeys), true);
}

float StickyAttackerSpawnManager::NextSpawnTimeDelegate() const {
    // Without a config the default ramp applies: 2 s between creatures at the start, 3 s after 15
    // s, 5 s from 45 s on.
    return (config ? *config : ShakeItOffGameConfig{}).SpawnInterval(elapsedGameTime);
}

StickyAttacker* StickyAttackerSpawnManager::SpawnAttacker(int player, Key nodeToAttackKey, engine::GameObject& nodeToAttackObject,
                                                          int attackerTemplateIndex, const std::set<Key>&) {
    if (attackerTemplateIndex < 0 || attackerTemplateIndex >= static_cast<int>(attackerTemplates.size())) return nullptr;
    engine::GameObject& object = engine::Instantiate(attackerTemplates[static_cast<size_t>(attackerTemplateIndex)],
                                                     nodeToAttackObject.transform().position(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    auto* creature = object.GetComponent<StickyAttacker>();
    if (!creature) {
        engine::LogError("StickyAttackerSpawnManager: the creature template has no StickyAttacker");
        // The instance already exists in the scene, so it has to be destroyed before giving up.
        engine::Destroy(&object);
        return nullptr;
    }
    creature->SetConfig(AttackerConfig{player, nodeToAttackKey, attackerTemplateIndex, allowed_});
    // A creature may outlive its spawner, so the listeners hold a Ref and do nothing once it is
    // empty.
    engine::Ref<StickyAttackerSpawnManager> self(this);
    // The creature counts on this player, and holds one of this spawner's body points and
    // templates, until it first leaves that point (shaken off or removed). Later shake-offs are
    // from points it took elsewhere: they only report their points.
    auto onOwnPoint = std::make_shared<bool>(true);
    creature->jointBrokenListener = [self, onOwnPoint](const AttackerConfig& c, int delta, glm::vec3 at) {
        if (!self) return;
        if (std::exchange(*onOwnPoint, false)) {
            self->HandleJointBroken(c, delta, at);
        } else {
            // Example: a creature made on player 0's wrist and then stuck to player 1's nose has a
            // config naming player 1 and Nose. Returning that here would put a nose into player
            // 0's pool that this creature never took from it.
            self->ReportScoreChange(c, delta, at);
        }
    };
    creature->jointCreatedListener = [self](const AttackerConfig& c, int delta, glm::vec3 at) {
        if (self) self->HandleJointCreated(c, delta, at);
    };
    creature->removedListener = [self, onOwnPoint](const AttackerConfig& c) {
        if (self && std::exchange(*onOwnPoint, false)) self->HandleRemoved(c);
    };
    // Raised only once the creature is complete; the null returns above leave the count alone.
    currentObjectsOnPlayer += 1;
    return creature;
}

void StickyAttackerSpawnManager::HandleJointBroken(const AttackerConfig& c, int scoreDelta, glm::vec3 position) {
    currentObjectsOnPlayer -= 1;
    // Relies on the config still naming the point the creature was made on, which holds for the
    // first break only.
    ReturnPoseNodeKeyToAvailablePool(c.nodeLabel);
    ReturnAttackerTemplateIndexToAvailablePool(c.attackerTemplateIndex);
    ReportScoreChange(c, scoreDelta, position);
}

void StickyAttackerSpawnManager::HandleJointCreated(const AttackerConfig& c, int scoreDelta, glm::vec3 position) {
    ReportScoreChange(c, scoreDelta, position);
}

void StickyAttackerSpawnManager::ReportScoreChange(const AttackerConfig& c, int scoreDelta, glm::vec3 position) {
    if (scoreChanged) scoreChanged({c.playerIndex, scoreDelta, position});
}

// Does the same bookkeeping as a shake-off but reports no score, as nobody earned points.
void StickyAttackerSpawnManager::HandleRemoved(const AttackerConfig& c) {
    currentObjectsOnPlayer -= 1;
    ReturnPoseNodeKeyToAvailablePool(c.nodeLabel);
    ReturnAttackerTemplateIndexToAvailablePool(c.attackerTemplateIndex);
}

}  // namespace Fizzmoor::ShakeItOff
