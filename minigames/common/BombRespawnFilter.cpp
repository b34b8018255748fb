/*
 * Passes a respawn request on as an event if the game core's state counts as active at that
 * moment; otherwise the request is dropped, not kept for later. Pausing the sounds is a separate
 * call that ignores the state.
 */
#include "minigames/common/BombRespawnFilter.h"

#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "gameruntime/core/PartyGameCore.h"

#include <fmt/format.h>

namespace Fizzmoor::Common {

void BombRespawnFilter::RespawnIfNeeded() {
    PartyGameCore* core = gameCore.get();
    if (!core) {
        engine::LogError(fmt::format("BombRespawnFilter on {}: no game core", gameObject().GetSceneObjectPath()));
        return;
    }
    if (GameStateExtensions::IsConsideredActive(core->state.Value())) triggerRespawn.Invoke();
}

void BombRespawnFilter::MuteBombAudio() {
    for (const auto& ref : bombSounds) {
        if (engine::AudioSource* source = ref.get()) source->Pause();
    }
}

}  // namespace Fizzmoor::Common
