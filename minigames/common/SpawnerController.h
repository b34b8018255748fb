#pragma once

#include "engine/async/Task.h"
#include "engine/base/Cancellation.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <optional>
#include <vector>

namespace engine {
class Animator;
}

namespace Fizzmoor::Common {

class SpawnManager;

// A stove with a door per spawner: after `initialSpawnDelay` seconds it opens a door drawn
// uniformly (even indexes the left door, odd ones the right), spawns through that door's spawner
// 0.1 s later and goes on every `spawnInterval` seconds after that, until StopSpawning or the
// object's destruction cancels the loop. Every wait of the loop is tied to `cts`.
class SpawnerController : public engine::Component {
public:
    static constexpr const char* kOpenDoorLeft = "OpenDoorLeft";
    static constexpr const char* kOpenDoorRight = "OpenDoorRight";
    static constexpr double kDoorOpenDelay = 0.1;
    static constexpr float kMinimumInterval = 0.25f;

    float initialSpawnDelay = 3.0f;
    float spawnInterval = 5.0f;
    // One spawner per door, in door order.
    std::vector<engine::Ref<SpawnManager>> spawners;
    engine::Ref<engine::Animator> stoveAnimator;
    // Ends the loop; dropped once cancelled.
    std::optional<engine::CancellationSource> cts = engine::CancellationSource();

    // One spawn, then the next one scheduled.
    void SpawnGingerbreadMan();
    void StopSpawning();
    bool isSpawning() const { return cts.has_value(); }

    void OnStarted() override;
    void OnDestroyed() override;

private:
    engine::Task<void> StartRoutine(engine::CancellationToken token);
    engine::Task<void> SpawnRoutine(engine::CancellationToken token);
};

}  // namespace Fizzmoor::Common
