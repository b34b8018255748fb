#pragma once

#include "bodytracking/records/PoseDetection.h"
#include "buildingblocks/followers/PoseFollower.h"
#include "buildingblocks/spawning/PoseNodeAttacker.h"
#include "buildingblocks/spawning/ScoreChangedEvent.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/time/Time.h"
#include "foundation/util/ListExtension.h"
#include "gameruntime/definitions/CustomLabel.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <type_traits>
#include <vector>

namespace Fizzmoor::Common {

// The shared base of the spawners that send attackers at one player's body points. It keeps the
// free body points and attacker templates, picks a free body point whose follower object is shown,
// asks the concrete game (SpawnAttacker) to create the attacker there and schedules the next spawn
// on a clock that speeds up per spawn and with fewer occupied body points. It forwards every pose
// detection to the live attackers. Concrete spawners return body points and templates when an
// attacker is done and keep currentObjectsOnPlayer.
//
// States: created -> started (StartSpawn; waits for the player's pose) -> spawning -> waiting for
// the pose, a body point or a template (the due spawn is retried every physics step) -> stopped
// (StopSpawn, final). Main thread only.
template <class TAttacker>
class PoseNodeAttackerSpawnManager : public engine::Component {
    static_assert(std::is_base_of_v<PoseNodeAttacker, TAttacker>, "attackers are PoseNodeAttackers");

public:
    using Key = CustomLabel::Key;

    static constexpr const char* kSpawnNext = "SpawnNext";
    static constexpr const char* kReturnEarly = "Return early";
    static constexpr float spawnRateIncreasePerSpawn = 0.5f;
    static constexpr float reduceTimePerMissingObjectOnPlayer = 0.25f;
    static constexpr float minSpawnRate = 2.5f;
    static constexpr float startingSpawnRate = 5.0f;

    // Score changes reported by the concrete spawner; set by the owner.
    std::function<void(const ScoreChangedEvent&)> scoreChanged;
    // Attackers currently on the player (kept by the concrete spawner).
    int currentObjectsOnPlayer = 0;
    std::vector<engine::Prefab> attackerTemplates;
    int playerIndex = 0;
    engine::Ref<PoseFollower> poseFollower;
    bool hasSpawnedInitial = false;
    bool isAwaitingPose = false;
    bool isAwaitingPoseNodesAvailable = false;
    bool isAwaitingAttackerTemplateAvailable = false;
    bool sampleAttackerWithReplacement = false;
    // Physics time since StartSpawn.
    float elapsedGameTime = 0.0f;
    std::vector<int> availableAttackerIndices;
    std::set<Key> availableNodeLabels;
    std::vector<engine::Ref<TAttacker>> attackers;
    std::vector<Key> poseNodeKeys{Key::RightWrist, Key::LeftWrist, Key::RightKnee, Key::LeftKnee};
    std::vector<Key> hardPoseNodeKeys{Key::Nose, Key::Chest, Key::LeftShoulder, Key::RightShoulder, Key::RightEar,
                                      Key::LeftEar};
    // When set, decides the wait (seconds) after each spawn.
    std::function<float()> timeUntilNextSpawnDelegate;
    float currentSpawnInterval = startingSpawnRate;
    std::optional<double> nextSpawnTime;
    bool lastDetectionIncludedPose = false;
    bool spawnStopped = false;

    PoseNodeAttackerSpawnManager() {
        this->RegisterInvokable(kSpawnNext, [this] { SpawnNext(); });
    }

    // Creates the attacker for the chosen body point and template.
    virtual TAttacker* SpawnAttacker(int player, Key nodeToAttackKey, engine::GameObject& nodeToAttackObject,
                                     int attackerTemplateIndex, const std::set<Key>& validNodes) = 0;

    // Stores the arguments and fills the free body points and templates; the first detection that
    // holds the player schedules the first spawn.
    void StartSpawn(int player, PoseFollower* follower, std::vector<engine::Prefab> templates,
                    std::function<float()> timeUntilNextSpawn, std::vector<Key> normalNodeKeys,
                    std::vector<Key> hardNodeKeys, bool withReplacement) {
        playerIndex = player;
        poseFollower = follower;
        attackerTemplates = std::move(templates);
        timeUntilNextSpawnDelegate = std::move(timeUntilNextSpawn);
        poseNodeKeys = std::move(normalNodeKeys);
        hardPoseNodeKeys = std::move(hardNodeKeys);
        sampleAttackerWithReplacement = withReplacement;
        for (Key key : GetValidNodes()) availableNodeLabels.insert(key);
        for (int i = 0; i < static_cast<int>(attackerTemplates.size()); ++i) availableAttackerIndices.push_back(i);
        elapsedGameTime = 0.0f;
    }

    void HandlePoseDetected(const Lumo::PoseDetection& detection) {
        lastDetectionIncludedPose = detection.GetPlayerPose(playerIndex) != nullptr;
        if (lastDetectionIncludedPose) {
            if (!hasSpawnedInitial) {
                nextSpawnTime = engine::Time::time();
            } else if (isAwaitingPose) {
                isAwaitingPose = false;
                nextSpawnTime = engine::Time::time();
            }
        }
        for (const auto& attacker : attackers) {
            if (TAttacker* live = attacker.get()) live->PoseDetected(detection);
        }
    }

    void StopSpawn() {
        spawnStopped = true;
        nextSpawnTime.reset();
        this->CancelInvoke(kSpawnNext);
    }

    void EndGame() {
        for (const auto& attacker : attackers) {
            if (TAttacker* live = attacker.get()) engine::Destroy(&live->gameObject());
        }
    }

    void ReturnPoseNodeKeyToAvailablePool(Key key) {
        availableNodeLabels.insert(key);
        if (isAwaitingPoseNodesAvailable) SpawnNext();
    }

    void ReturnAttackerTemplateIndexToAvailablePool(int index) {
        availableAttackerIndices.push_back(index);
        if (isAwaitingAttackerTemplateAvailable) SpawnNext();
    }

    std::set<Key> GetValidNodes() const {
        std::set<Key> nodes(poseNodeKeys.begin(), poseNodeKeys.end());
        nodes.insert(hardPoseNodeKeys.begin(), hardPoseNodeKeys.end());
        return nodes;
    }

    void SpawnNext() {
        if (!lastDetectionIncludedPose) {
            isAwaitingPose = true;
            return;
        }
        if (!TrySpawn()) return;
        hasSpawnedInitial = true;
        const double now = engine::Time::time();
        if (timeUntilNextSpawnDelegate) {
            nextSpawnTime = now + timeUntilNextSpawnDelegate();
            return;
        }
        currentSpawnInterval = std::max(0.0f, currentSpawnInterval - spawnRateIncreasePerSpawn);
        const int valid = static_cast<int>(GetValidNodes().size());
        const int free = std::max(0, valid - currentObjectsOnPlayer);
        nextSpawnTime = now + std::max(minSpawnRate, currentSpawnInterval - reduceTimePerMissingObjectOnPlayer * free);
    }

    void OnPhysicsStep() override {
        elapsedGameTime += engine::Time::fixedDeltaTime();
        if (nextSpawnTime && engine::Time::time() + 1e-6 >= *nextSpawnTime) SpawnNext();
    }

private:
    bool TrySpawn() {
        if (spawnStopped) return false;
        std::vector<Key> candidates(availableNodeLabels.begin(), availableNodeLabels.end());
        Extensions::ListExtension::ShuffleFromEngineRandom(candidates);
        std::optional<Key> chosen;
        engine::GameObject* target = nullptr;
        for (Key key : candidates) {
            engine::GameObject* node = poseFollower ? poseFollower->GetPoseNodeObject(key) : nullptr;
            if (node && node->activeInHierarchy()) {
                chosen = key;
                target = node;
                break;
            }
        }
        if (!chosen) {
            isAwaitingPoseNodesAvailable = true;
            engine::LogInfo(kReturnEarly);
            return false;
        }
        availableNodeLabels.erase(*chosen);
        std::optional<int> templateIndex;
        const int count = static_cast<int>(attackerTemplates.size());
        if (count > 0) {
            if (sampleAttackerWithReplacement) {
                templateIndex = engine::Random::Range(0, count);
            } else if (!availableAttackerIndices.empty()) {
                templateIndex =
                    availableAttackerIndices[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(availableAttackerIndices.size())))];
            }
        }
        if (!templateIndex) {
            availableNodeLabels.insert(*chosen);
            isAwaitingAttackerTemplateAvailable = true;
            return false;
        }
        auto it = std::find(availableAttackerIndices.begin(), availableAttackerIndices.end(), *templateIndex);
        if (it != availableAttackerIndices.end()) availableAttackerIndices.erase(it);
        TAttacker* attacker = SpawnAttacker(playerIndex, *chosen, *target, *templateIndex, GetValidNodes());
        attackers.emplace_back(attacker);
        return true;
    }
};

}  // namespace Fizzmoor::Common
