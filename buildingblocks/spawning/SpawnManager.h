#pragma once

#include "buildingblocks/spawning/IndexPool.h"
#include "buildingblocks/spawning/IntervalCurve.h"
#include "buildingblocks/spawning/SpawnObjectConfig.h"
#include "engine/base/Cancellation.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "gameruntime/eventbus/ObjectSpawnChannel.h"
#include "gameruntime/eventbus/RBEvent.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

class BestOfNMetagameConfig;

namespace Fizzmoor::Common {

class ISpawnTimingStrategy;
class PartyGameCore;

enum class SpawnTimingStrategyType : int32_t { Manual = 0, ConstantTime = 1, GameDurationBased = 2, RandomInterval = 3 };

// The general object spawner: creates instances of configured templates at configured positions,
// on a clock or on demand, within limits. Positions and objects come in cyclic order or are drawn
// from index pools, with or without replacement; a finished object drawn without replacement is
// handed back through ReturnObjectToPool (bound to a handler's Custom reaction), which frees its
// position and object and may spawn a replacement.
//
// States: idle -> spawning (StartSpawning: the clock's signals spawn) -> ended (EndSpawning, or the
// limit reached) -> spawning again on a later StartSpawning. Refused spawns are logged and give
// false. Bad settings (no positions or no objects, a missing template, a non-positive clock
// interval, a negative cooldown) are refused with an error naming the spawner's object.
//
// Main thread only: engine hooks, delayed invokes, clock signals and bus deliveries.
class SpawnManager : public engine::Component {
public:
    enum class InitialSpawnTiming : int32_t { Manual = 0, OnStart = 1, OnGameStateIsPlaying = 2, Delay = 3 };
    enum class LastSpawnTiming : int32_t { Manual = 0, OnGameStateIsEnding = 1, Delay = 2, DelayBasedOnDefaultGameDuration = 3 };

    // One group of positions that a single spawn fills all at once.
    struct SpawnDuplicationLocations {
        std::vector<engine::Ref<engine::GameObject>> transforms;
    };

    static constexpr const char* kStartSpawning = "StartSpawning";
    static constexpr const char* kEndSpawning = "EndSpawning";
    static constexpr const char* kNoCore = "Unable to find PartyGameCore in scene.";
    static constexpr const char* kCooldownRefused = "Ignored spawn, since not completed cooldown yet";
    static constexpr const char* kLimitRefused = "Ignored spawn, since already completed {0} of {1} spawns";
    static constexpr const char* kNoPosition =
        "No available spawn positions in pool, returning early without spawning object";
    static constexpr const char* kNoObject = "No available spawn objects, returning early without spawning object";
    static constexpr const char* kReturned = "Returned object to pool {0}. Position pool: {1}, Object pool: {2}";

    // When set, every spawned object is announced on it.
    std::shared_ptr<ObjectSpawnChannel> objectSpawnChannel;
    InitialSpawnTiming initialSpawnTiming = InitialSpawnTiming::Manual;
    float initialSpawnDelay = 0.0f;
    // Spawn one object at once when spawning starts.
    bool spawnInitial = true;
    LastSpawnTiming lastSpawnTiming = LastSpawnTiming::Manual;
    float lastSpawnDelay = 0.0f;
    bool limitTotalSpawns = false;
    int maximumObjectsToSpawn = 1;
    // Positions are groups; one spawn makes one object in every position of a group.
    bool duplicatingSpawnPositions = false;
    std::vector<SpawnDuplicationLocations> spawnDuplicationPositionsList;
    std::vector<engine::Ref<engine::GameObject>> spawnPositions;
    // The new object becomes a child of its position.
    bool shouldFollowSpawner = false;
    bool randomizePositions = false;
    bool samplePositionWithReplacement = true;
    std::vector<SpawnObjectConfig> spawnObjectConfigs;
    bool randomizeObjectsToSpawn = false;
    bool sampleSpawnObjectsWithReplacement = true;
    SpawnTimingStrategyType timingStrategyType = SpawnTimingStrategyType::Manual;
    float constantSpawnInterval = 1.0f;
    float randomSpawnMinInterval = 1.0f;
    float randomSpawnMaxInterval = 1.0f;
    // Interval in seconds by fraction of the game's duration.
    IntervalCurve gameDurationSpawnIntervalCurve;
    // Minimum seconds between spawns, applied only with the Manual clock.
    float spawnCooldown = 0.0f;
    // Scene-bound: once at start, and after each spawn (once per group).
    engine::Event<> onStartSpawn;
    engine::Event<> onObjectSpawned;
    bool destroySpawnedObjectsOnDestroy = false;
    // Party-match settings; defaultGameDuration (seconds) for DelayBasedOnDefaultGameDuration.
    std::shared_ptr<const BestOfNMetagameConfig> metagameConfig;
    // Found in the scene at creation unless set before.
    engine::Ref<PartyGameCore> partyGameCore;
    // The clock, added to this object at creation (none for Manual).
    engine::Ref<ISpawnTimingStrategy> spawnTimer;
    int currentSpawnPositionIndex = -1;
    int currentObjectToSpawnIndex = -1;
    IndexPool spawnPositionPool;
    IndexPool objectToSpawnPool;
    std::optional<double> mostRecentSpawnTime;
    std::unique_ptr<engine::CancellationSource> spawnTimerCancellationToken = std::make_unique<engine::CancellationSource>();
    // Objects created so far (each object of a group counts).
    int numberOfSpawnedObjects = 0;
    // Everything created that may still exist; entries of destroyed objects are dropped as it goes.
    std::vector<engine::Ref<engine::GameObject>> spawnedObjects;

    SpawnManager();
    ~SpawnManager() override;

    void StartSpawning();
    void EndSpawning();
    // The next object, with every test; false when refused.
    bool SpawnNext();
    bool SpawnNextDecrementingObjectToSpawn();
    void DestroyAll();
    // Frees the position and object of an event's spawned object (only this spawner's). A second
    // return of the same live object changes nothing.
    void ReturnObjectToPool(const std::shared_ptr<RBEvent>& e);
    // Live spawned objects.
    int LiveSpawnedObjectCount() const;

    void OnCreated() override;
    void OnStarted() override;
    void OnDestroyed() override;

private:
    bool SpawnWithTests();
    int NextPositionIndex();
    int NextObjectIndex();
    int PositionCount() const;
    bool SpawnAtPosition(int positionIndex, int objectIndex);
    bool CreateOne(engine::GameObject& position, int positionIndex, const SpawnObjectConfig& config, int objectIndex);
    void AddClock();
    std::string Where() const;

    bool timerSubscribed_ = false;
    bool invalid_ = false;
    // Instance ids of spawned objects already handed back, so a second event of the same object
    // (two hands popping it in one step) cannot spawn a second replacement.
    std::unordered_set<int> returnedIds_;
};

}  // namespace Fizzmoor::Common
