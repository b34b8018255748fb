/*
 * Spawning is a chain of short coroutines: StartRoutine waits, then calls SpawnGingerbreadMan,
 * which launches SpawnRoutine, which calls SpawnGingerbreadMan again when its round is done. Each
 * extra outside call to SpawnGingerbreadMan therefore starts another chain beside the first.
 * StopSpawning empties cts, which nothing here refills, so later calls do nothing.
 */
#include "minigames/common/SpawnerController.h"

#include "buildingblocks/spawning/SpawnManager.h"
#include "engine/anim/Animator.h"
#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <random>

namespace Fizzmoor::Common {
namespace {

int OpenDoorLeftHash() {
    // Hashed once, on the first call.
    static const int hash = engine::Animator::StringToHash(SpawnerController::kOpenDoorLeft);
    return hash;
}

int OpenDoorRightHash() {
    static const int hash = engine::Animator::StringToHash(SpawnerController::kOpenDoorRight);
    return hash;
}

}  // namespace

void SpawnerController::OnStarted() {
    if (!cts) return;
    StartRoutine(cts->Token()).Forget("SpawnerController.Start");
}

void SpawnerController::OnDestroyed() { StopSpawning(); }

void SpawnerController::StopSpawning() {
    if (!cts) return;
    // Cancelling comes first because reset discards the source that the pending waits are
    // cancelled through.
    cts->Cancel();
    cts.reset();
}

engine::Task<void> SpawnerController::StartRoutine(engine::CancellationToken token) {
    co_await engine::Delay(initialSpawnDelay, token);
    SpawnGingerbreadMan();
}

void SpawnerController::SpawnGingerbreadMan() {
    if (!cts) return;
    SpawnRoutine(cts->Token()).Forget("SpawnerController.SpawnGingerbreadMan");
}

engine::Task<void> SpawnerController::SpawnRoutine(engine::CancellationToken token) {
    // Ends the chain, as no next round is scheduled; an empty list would also give the
    // distribution below an invalid range.
    if (spawners.empty()) {
        engine::LogError(fmt::format("SpawnerController: no door spawners on {}", gameObject().GetSceneObjectPath()));
        co_return;
    }
    // A fresh generator for each draw, seeded from the app-wide one so seeded runs repeat.
    std::mt19937 generator(static_cast<uint32_t>(engine::Random::Range(0, std::numeric_limits<int>::max())));
    // Both bounds are included, hence the - 1: two spawners give 0 or 1.
    std::uniform_int_distribution<int> door(0, static_cast<int>(spawners.size()) - 1);
    const int index = door(generator);
    if (engine::Animator* animator = stoveAnimator.get()) {
        animator->SetTrigger(index % 2 == 0 ? OpenDoorLeftHash() : OpenDoorRightHash());
    }
    // The index is used again after this wait, so the list must not shrink meanwhile.
    co_await engine::Delay(kDoorOpenDelay, token);
    if (SpawnManager* spawner = spawners[static_cast<size_t>(index)].get()) {
        spawner->SpawnNext();
    } else {
        // An empty entry costs one spawn, and the chain goes on.
        engine::LogError(fmt::format("SpawnerController: door {} of {} has no spawner", index,
                                     gameObject().GetSceneObjectPath()));
    }
    // A floor on the gap, so an interval of 0 cannot spawn every frame.
    co_await engine::Delay(std::max(spawnInterval, kMinimumInterval), token);
    // With the defaults a round lasts 0.1 + 5.0 = 5.1 s.
    SpawnGingerbreadMan();
}

}  // namespace Fizzmoor::Common
