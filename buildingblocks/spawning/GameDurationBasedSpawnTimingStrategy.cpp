/*
 * Decides in each frame whether the next object is due, by holding the time since the last signal
 * against an interval read from a curve. StartTiming must come first, as it sets the flag and the
 * start time the frames rely on. The first signal needs no game core, the later ones do.
 */
#include "buildingblocks/spawning/GameDurationBasedSpawnTimingStrategy.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/time/Time.h"
#include "gameruntime/core/PartyGameCore.h"

namespace Fizzmoor::Common {

void GameDurationBasedSpawnTimingStrategy::OnCreated() {
    if (!partyGameCore) partyGameCore = engine::FindObjectOfType<PartyGameCore>();
}

void GameDurationBasedSpawnTimingStrategy::StartTiming() {
    startedSpawn = true;
    gameStartTime = engine::Time::time();
}

void GameDurationBasedSpawnTimingStrategy::OnFrame() {
    if (!startedSpawn) return;
    const double now = engine::Time::time();
    if (!lastSpawnTime) {
        lastSpawnTime = now;
        Signal();
        return;
    }
    const PartyGameCore* core = partyGameCore.get();
    // The duration is a divisor below, so zero or less counts as missing.
    if (!core || !core->bestOfNMetagameConfig || core->bestOfNMetagameConfig->defaultGameDuration <= 0) {
        if (!missingCoreLogged_) {
            missingCoreLogged_ = true;
            engine::LogError("GameDurationBasedSpawnTimingStrategy: no game core with a game duration for " +
                             gameObject().GetSceneObjectPath() + "; the spawn clock stops.");
        }
        return;
    }
    const double fraction = (now - gameStartTime) / core->bestOfNMetagameConfig->defaultGameDuration;
    // With a duration of 60, 30 seconds in reads the curve at 0.5. The small margin keeps rounding
    // from delaying a signal by a frame.
    if (now - *lastSpawnTime + 1e-6 >= intervalCurve.Evaluate(static_cast<float>(fraction))) {
        lastSpawnTime = now;
        Signal();
    }
}

}  // namespace Fizzmoor::Common
