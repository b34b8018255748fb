/*
 * Spawns objects from templates, driven by a clock or by direct calls. OnCreated fills the index
 * pools and adds the clock, OnStarted arranges when spawning starts and ends, and StartSpawning
 * connects the clock to SpawnWithTests. That method applies the cooldown and the limit, picks a
 * position index and an object index, and passes them to SpawnAtPosition, which builds through
 * CreateOne. An index drawn without replacement stays out of its pool until a failed spawn or
 * ReturnObjectToPool puts it back. OnCreated has to run first, because random picks find nothing
 * in unfilled pools.
 */
#include "buildingblocks/spawning/SpawnManager.h"

#include "buildingblocks/events/RBEventTrigger.h"
#include "buildingblocks/spawning/ConstantTimeSpawnTimingStrategy.h"
#include "buildingblocks/spawning/GameDurationBasedSpawnTimingStrategy.h"
#include "buildingblocks/spawning/IObjectSpawnForceStrategy.h"
#include "buildingblocks/spawning/RandomIntervalSpawnTimingStrategy.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Prefab.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/time/Time.h"
#include "gameruntime/core/PartyGameCore.h"
#include "gameruntime/definitions/BestOfNMetagameConfig.h"

#include <fmt/format.h>

#include <algorithm>

namespace Fizzmoor::Common {

SpawnManager::SpawnManager() {
    // Invoke finds its target by these names, so the delayed start and end set up in OnStarted
    // depend on this registration.
    RegisterInvokable(kStartSpawning, [this] { StartSpawning(); });
    RegisterInvokable(kEndSpawning, [this] { EndSpawning(); });
}

SpawnManager::~SpawnManager() = default;

std::string SpawnManager::Where() const { return gameObject().GetSceneObjectPath(); }

// Counts groups, not single places, when positions are duplicated: two groups of three places give
// 2, and a position index then means a group.
int SpawnManager::PositionCount() const {
    return static_cast<int>(duplicatingSpawnPositions ? spawnDuplicationPositionsList.size() : spawnPositions.size());
}

void SpawnManager::OnCreated() {
    // The pools hold the indices 0 to count - 1 as of this moment. Entries added to the lists
    // later join the cyclic order, which reads the count on each pick, but not the random draws.
    spawnPositionPool = IndexPool(PositionCount());
    objectToSpawnPool = IndexPool(static_cast<int>(spawnObjectConfigs.size()));
    if (PositionCount() == 0) {
        engine::LogError(fmt::format("SpawnManager: no spawn positions on {}; it spawns nothing.", Where()));
        invalid_ = true;
    }
    if (spawnObjectConfigs.empty()) {
        engine::LogError(fmt::format("SpawnManager: no objects to spawn on {}; it spawns nothing.", Where()));
        invalid_ = true;
    }
    // A config without a template keeps its index, so it can still be picked; SpawnAtPosition then
    // refuses it and that turn yields nothing.
    for (size_t i = 0; i < spawnObjectConfigs.size(); ++i) {
        if (!spawnObjectConfigs[i].spawnObject.build) {
            engine::LogError(fmt::format("SpawnManager: the template of object {} on {} is missing; it is never spawned.",
                                         i, Where()));
        }
    }
    if (spawnCooldown < 0.0f) {
        engine::LogError(fmt::format("SpawnManager: negative spawn cooldown {} on {} refused.", spawnCooldown, Where()));
        spawnCooldown = 0.0f;
    }
    // The core must be looked up before AddClock, which hands it to the clock that follows the
    // game's duration.
    if (!partyGameCore) partyGameCore = engine::FindObjectOfType<PartyGameCore>();
    if (!partyGameCore) engine::LogError(kNoCore);
    AddClock();
}

void SpawnManager::AddClock() {
    switch (timingStrategyType) {
        case SpawnTimingStrategyType::Manual:
            return;
        case SpawnTimingStrategyType::ConstantTime: {
            // Written as a negated comparison so that NaN is refused along with zero and negative
            // values. Returning here leaves spawnTimer empty, and StartSpawning then makes at most
            // its initial spawn.
            if (!(constantSpawnInterval > 0.0f)) {
                engine::LogError(fmt::format("SpawnManager: spawn interval {} on {} refused (must be above 0); no clock.",
                                             constantSpawnInterval, Where()));
                return;
            }
            auto& clock = gameObject().AddComponent<ConstantTimeSpawnTimingStrategy>();
            clock.interval = constantSpawnInterval;
            spawnTimer = &clock;
            return;
        }
        case SpawnTimingStrategyType::RandomInterval: {
            // A minimum of 0 is fine as long as the maximum is above it: [0, 2] passes, while [0,
            // 0] would make each wait zero and [3, 2] is reversed, so both are refused. NaN fails
            // these tests too.
            if (!(randomSpawnMinInterval >= 0.0f) || !(randomSpawnMaxInterval >= randomSpawnMinInterval) ||
                !(randomSpawnMaxInterval > 0.0f)) {
                engine::LogError(fmt::format(
                    "SpawnManager: random spawn interval [{}, {}] on {} refused (needs 0 <= min <= max, max above 0); "
                    "no clock.",
                    randomSpawnMinInterval, randomSpawnMaxInterval, Where()));
                return;
            }
            auto& clock = gameObject().AddComponent<RandomIntervalSpawnTimingStrategy>();
            clock.minInterval = randomSpawnMinInterval;
            clock.maxInterval = randomSpawnMaxInterval;
            spawnTimer = &clock;
            return;
        }
        case SpawnTimingStrategyType::GameDurationBased: {
            // An empty curve evaluates to 0, and a single point at or below 0 would leave a
            // stretch of the game without a usable wait, so the lowest value is tested rather than
            // the first.
            if (gameDurationSpawnIntervalCurve.keys.empty() || !(gameDurationSpawnIntervalCurve.MinimumValue() > 0.0f)) {
                engine::LogError(fmt::format(
                    "SpawnManager: the spawn interval curve on {} refused (every interval must be above 0); no clock.",
                    Where()));
                return;
            }
            auto& clock = gameObject().AddComponent<GameDurationBasedSpawnTimingStrategy>();
            clock.intervalCurve = gameDurationSpawnIntervalCurve;
            if (partyGameCore) clock.partyGameCore = partyGameCore;
            spawnTimer = &clock;
            return;
        }
    }
}

void SpawnManager::OnStarted() {
    switch (initialSpawnTiming) {
        case InitialSpawnTiming::OnStart:
            StartSpawning();
            break;
        case InitialSpawnTiming::Delay:
            Invoke(kStartSpawning, initialSpawnDelay);
            break;
        case InitialSpawnTiming::OnGameStateIsPlaying:
            if (PartyGameCore* core = partyGameCore.get()) {
                // The callback captures this, so the subscription is tied to the component's
                // destroy token; otherwise a state change could call into a destroyed spawner.
                // Each report of Playing runs StartSpawning again.
                core->state
                    .Subscribe([this](const GameState& state) {
                        if (state == GameState::Playing) StartSpawning();
                    })
                    .AddTo(destroyCancellationToken());
            }
            break;
        case InitialSpawnTiming::Manual:
            break;
    }
    // Both timed endings count from here, not from the first spawn. With initialSpawnDelay 5 and
    // lastSpawnDelay 30, the clock has about 25 seconds to spawn.
    switch (lastSpawnTiming) {
        case LastSpawnTiming::DelayBasedOnDefaultGameDuration:
            if (metagameConfig) {
                Invoke(kEndSpawning, metagameConfig->defaultGameDuration);
            } else {
                engine::LogError(fmt::format("SpawnManager: no party-match settings on {}; spawning does not end by time.",
                                             Where()));
            }
            break;
        case LastSpawnTiming::Delay:
            Invoke(kEndSpawning, lastSpawnDelay);
            break;
        case LastSpawnTiming::OnGameStateIsEnding:
            if (PartyGameCore* core = partyGameCore.get()) {
                core->state
                    .Subscribe([this](const GameState& state) {
                        if (state == GameState::Ending) EndSpawning();
                    })
                    .AddTo(destroyCancellationToken());
            }
            break;
        case LastSpawnTiming::Manual:
            break;
    }
    // Fires once per component start, whatever initialSpawnTiming says; with OnStart an initial
    // spawn has already been made by now, with Delay it is still to come.
    onStartSpawn.Invoke();
}

void SpawnManager::StartSpawning() {
    if (ISpawnTimingStrategy* clock = spawnTimer.get()) {
        // One subscription per spawning run: a second start must not double every signal.
        if (!timerSubscribed_) {
            timerSubscribed_ = true;
            // Subscribing comes before StartTiming so that a signal raised while the clock starts
            // would still be heard. The token belongs to the current run, and EndSpawning cancels
            // it.
            clock->SubscribeSpawnNext([this] { SpawnWithTests(); }, spawnTimerCancellationToken->Token());
        }
        clock->StartTiming();
    }
    // Independent of the clock, so it also works with Manual timing. It passes the same cooldown
    // and limit tests as other spawns, and it is repeated on each call of StartSpawning.
    if (spawnInitial) SpawnWithTests();
}

void SpawnManager::EndSpawning() {
    // Cancelling cuts the link to the clock. The new source gives the next run a token that is not
    // cancelled yet, and clearing the flag lets StartSpawning subscribe again. The spawn count is
    // kept, so a limit already reached still holds after a restart.
    spawnTimerCancellationToken->Cancel();
    spawnTimerCancellationToken = std::make_unique<engine::CancellationSource>();
    timerSubscribed_ = false;
}

bool SpawnManager::SpawnNext() { return SpawnWithTests(); }

// Takes the same path as SpawnNext; the counting happens in CreateOne for both.
bool SpawnManager::SpawnNextDecrementingObjectToSpawn() { return SpawnWithTests(); }

int SpawnManager::NextPositionIndex() {
    // A random draw gives -1 when the pool is empty, the same value the cyclic branch gives for an
    // empty list, so callers test for one case.
    if (randomizePositions) return spawnPositionPool.GetRandom(samplePositionWithReplacement);
    const int count = PositionCount();
    if (count == 0) return -1;
    // Starting from -1 makes the first pick 0; with three positions the order is 0, 1, 2, 0. This
    // branch does not consult the pool, so samplePositionWithReplacement has no effect on it.
    currentSpawnPositionIndex = (currentSpawnPositionIndex + 1) % count;
    return currentSpawnPositionIndex;
}

int SpawnManager::NextObjectIndex() {
    if (randomizeObjectsToSpawn) return objectToSpawnPool.GetRandom(sampleSpawnObjectsWithReplacement);
    const int count = static_cast<int>(spawnObjectConfigs.size());
    if (count == 0) return -1;
    // Objects advance on a counter of their own. Two positions and three objects pair up as 0/0,
    // 1/1, 0/2, 1/0, 0/1, 1/2 before the pattern repeats.
    currentObjectToSpawnIndex = (currentObjectToSpawnIndex + 1) % count;
    return currentObjectToSpawnIndex;
}

bool SpawnManager::SpawnWithTests() {
    const double now = engine::Time::time();
    // The first spawn passes because no time is recorded yet. With a cooldown of 2 and a spawn at
    // 10, a try at 11.5 is refused and one at 12 is accepted.
    if (timingStrategyType == SpawnTimingStrategyType::Manual && spawnCooldown != 0.0f &&
        mostRecentSpawnTime && now - *mostRecentSpawnTime < spawnCooldown) {
        engine::LogInfo(kCooldownRefused);
        return false;
    }
    // Tested before any index is drawn, so a refusal leaves the pools alone. Each object of a
    // group counts: with groups of three and a maximum of 6, two spawns reach the limit, and the
    // third attempt is refused and ends the run.
    if (limitTotalSpawns && numberOfSpawnedObjects >= maximumObjectsToSpawn) {
        engine::LogInfo(fmt::format(fmt::runtime(kLimitRefused), numberOfSpawnedObjects, maximumObjectsToSpawn));
        EndSpawning();
        return false;
    }
    const int positionIndex = NextPositionIndex();
    const int objectIndex = NextObjectIndex();
    // Both indices are drawn before either is tested, so one side may have succeeded while the
    // other came up empty. The drawn index must go back, since no object exists that could return
    // it later.
    if (positionIndex < 0) {
        engine::LogInfo(kNoPosition);
        if (objectIndex >= 0) objectToSpawnPool.Return(objectIndex);
        return false;
    }
    if (objectIndex < 0) {
        engine::LogInfo(kNoObject);
        spawnPositionPool.Return(positionIndex);
        return false;
    }
    // False means that nothing was created, so both indices are free again. Return adds an index
    // only if it is missing, which makes this harmless for cyclic picks and draws with
    // replacement.
    if (!SpawnAtPosition(positionIndex, objectIndex)) {
        spawnPositionPool.Return(positionIndex);
        objectToSpawnPool.Return(objectIndex);
        return false;
    }
    return true;
}

bool SpawnManager::SpawnAtPosition(int positionIndex, int objectIndex) {
    // Needed because ReturnObjectToPool calls in with indices taken from an event, not from a
    // fresh pick.
    if (objectIndex < 0 || objectIndex >= static_cast<int>(spawnObjectConfigs.size()) || positionIndex < 0 ||
        positionIndex >= PositionCount()) {
        return false;
    }
    const SpawnObjectConfig& config = spawnObjectConfigs[static_cast<size_t>(objectIndex)];
    if (!config.spawnObject.build) {
        engine::LogError(fmt::format("SpawnManager: the template of object {} on {} is missing; nothing spawned.",
                                     objectIndex, Where()));
        return false;
    }
    std::vector<engine::GameObject*> places;
    if (duplicatingSpawnPositions) {
        for (const auto& place : spawnDuplicationPositionsList[static_cast<size_t>(positionIndex)].transforms) {
            places.push_back(place.get());
        }
    } else {
        places.push_back(spawnPositions[static_cast<size_t>(positionIndex)].get());
    }
    // All places are checked before the first object is created, so one lost place in a group of
    // three stops the whole group instead of leaving it half filled.
    for (engine::GameObject* place : places) {
        if (!place) {
            engine::LogError(fmt::format("SpawnManager: spawn position {} on {} is gone; nothing spawned.", positionIndex,
                                         Where()));
            return false;
        }
    }
    // Dead entries go first because the loop below dereferences each one that remains. Ids whose
    // objects are no longer listed are then forgotten, which keeps returnedIds_ from growing with
    // each object handed back.
    std::erase_if(spawnedObjects, [](const engine::Ref<engine::GameObject>& object) { return !object; });
    if (!returnedIds_.empty()) {
        std::unordered_set<int> live;
        for (const auto& object : spawnedObjects) live.insert(object->instanceId());
        std::erase_if(returnedIds_, [&live](int id) { return live.count(id) == 0; });
    }
    for (engine::GameObject* place : places) CreateOne(*place, positionIndex, config, objectIndex);
    onObjectSpawned.Invoke();
    return true;
}

bool SpawnManager::CreateOne(engine::GameObject& position, int positionIndex, const SpawnObjectConfig& config,
                             int objectIndex) {
    engine::GameObject& spawned =
        shouldFollowSpawner ? engine::Instantiate(config.spawnObject, &position)
                            : engine::Instantiate(config.spawnObject, *gameObject().scene(), position.transform().position());
    spawnedObjects.emplace_back(&spawned);
    if (!config.keysToAttach.empty()) {
        // A label component that the template brings along is reused, so the object does not end
        // up with two.
        auto* labels = spawned.GetComponent<ObjectLabel>();
        if (!labels) labels = &spawned.AddComponent<ObjectLabel>();
        for (ObjectLabel::Key key : config.keysToAttach) labels->AddLabel(key);
    }
    // The metadata matters only if the object has something to give back or a replacement to
    // trigger. With replacement on both sides and no respawn it is left unset, and
    // ReturnObjectToPool ignores events that carry none.
    if (!samplePositionWithReplacement || !sampleSpawnObjectsWithReplacement || config.shouldSpawnAfterReturnedToPool) {
        const SpawnedObjectMetadata metadata{gameObject().instanceId(), positionIndex, objectIndex,
                                             config.shouldSpawnAfterReturnedToPool};
        for (RBEventTrigger* trigger : spawned.GetComponents<RBEventTrigger>()) trigger->spawnedObjectMetadata = metadata;
    }
    // Recorded before the push is worked out, so an object whose force strategy is missing still
    // counts for the cooldown and the limit.
    mostRecentSpawnTime = engine::Time::time();
    ++numberOfSpawnedObjects;
    if (auto* body = spawned.GetComponent<engine::Rigidbody2D>()) {
        glm::vec3 push{0.0f};
        switch (config.spawnForceStrategyType) {
            case SpawnForceStrategyType::None:
                break;
            case SpawnForceStrategyType::Constant:
                push = ConstantSpawnForceStrategy().CalculateInitialForce(config, position, positionIndex);
                break;
            case SpawnForceStrategyType::Random:
                push = RandomSpawnForceStrategy().CalculateInitialForce(config, position, positionIndex);
                break;
            case SpawnForceStrategyType::Template: {
                IObjectSpawnForceStrategy* strategy = nullptr;
                engine::GameObject* holder = nullptr;
                if (config.templateSpawnForceStrategy.build) {
                    // The strategy is a component, so it needs a living object to sit on: a
                    // temporary instance is made under the spawner, asked once for the force, and
                    // destroyed only after it has answered.
                    holder = &engine::Instantiate(config.templateSpawnForceStrategy, &gameObject());
                    strategy = holder->GetComponent<IObjectSpawnForceStrategy>();
                }
                if (!strategy) {
                    engine::LogError(fmt::format(
                        "SpawnManager: the force-strategy template of object {} on {} carries no force-strategy "
                        "component; spawned without a push.",
                        objectIndex, Where()));
                    if (holder) engine::Destroy(holder);
                    return false;
                }
                push = strategy->CalculateInitialForce(config, position, positionIndex);
                // One instance per spawn would pile up under the spawner.
                engine::Destroy(holder);
                break;
            }
        }
        if (config.spawnForceStrategyType != SpawnForceStrategyType::None) {
            // The 2D body takes x and y only, so a push of (1, 2, 3) acts as (1, 2).
            body->AddForce({push.x, push.y}, engine::ForceMode2D::Impulse);
        }
        // Bounds of -5 and 5 give a spin either way, while 0 and 5 give none.
        if (config.randomRotationForceLowerBound != 0.0f && config.randomRotationForceUpperBound != 0.0f) {
            body->AddTorque(engine::Random::Range(config.randomRotationForceLowerBound, config.randomRotationForceUpperBound),
                            engine::ForceMode2D::Force);
        }
    }
    // Published last, so listeners receive an object that already has its labels, metadata and
    // forces.
    if (objectSpawnChannel) objectSpawnChannel->didSpawnObject.Publish(engine::Ref<engine::GameObject>(&spawned));
    return true;
}

void SpawnManager::ReturnObjectToPool(const std::shared_ptr<RBEvent>& e) {
    // The indices in the metadata refer to the lists of the spawner that made the object, so
    // events from other spawners must not reach the pools here.
    if (!e || !e->spawnedObjectMetadata || e->spawnedObjectMetadata->spawnerId != gameObject().instanceId()) return;
    const SpawnedObjectMetadata metadata = *e->spawnedObjectMetadata;
    const bool known = std::any_of(spawnedObjects.begin(), spawnedObjects.end(), [&e](const auto& object) {
        return object && object->instanceId() == e->senderId;
    });
    // insert reports false when the id is already in the set, which marks the second return. Only
    // objects still listed are remembered, in line with the cleanup in SpawnAtPosition.
    if (known && !returnedIds_.insert(e->senderId).second) {
        engine::LogWarning(fmt::format("SpawnManager: object {} of {} was returned already; no second replacement.",
                                       e->senderId, Where()));
        return;
    }
    spawnPositionPool.Return(metadata.positionIndex);
    objectToSpawnPool.Return(metadata.objectToSpawnIndex);
    engine::LogInfo(fmt::format(fmt::runtime(kReturned), metadata.ToString(), spawnPositionPool.ToString(),
                                objectToSpawnPool.ToString()));
    // The replacement reuses the same position and object and does not go through SpawnWithTests,
    // so neither cooldown nor limit holds it back, though it is counted for both.
    if (metadata.shouldSpawnAfterReturnedToPool) SpawnAtPosition(metadata.positionIndex, metadata.objectToSpawnIndex);
}

void SpawnManager::DestroyAll() {
    for (const auto& object : spawnedObjects) {
        // An entry may outlive its object, so each reference is tested before use.
        if (object) engine::Destroy(object.get());
    }
    spawnedObjects.clear();
}

int SpawnManager::LiveSpawnedObjectCount() const {
    int live = 0;
    for (const auto& object : spawnedObjects) {
        // An object marked for destruction can still be reachable through its reference, so it is
        // left out explicitly.
        if (object && !object->IsDestroying()) ++live;
    }
    return live;
}

void SpawnManager::OnDestroyed() {
    if (destroySpawnedObjectsOnDestroy) DestroyAll();
}

}  // namespace Fizzmoor::Common
