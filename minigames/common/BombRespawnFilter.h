#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"

#include <vector>

namespace engine {
class AudioSource;
}

namespace Fizzmoor::Common {

class PartyGameCore;

// Brings the next bomb only while the game is active, and silences the bomb's sounds.
class BombRespawnFilter : public engine::Component {
public:
    std::vector<engine::Ref<engine::AudioSource>> bombSounds;
    engine::Ref<PartyGameCore> gameCore;
    engine::Event<> triggerRespawn;

    void RespawnIfNeeded();
    void MuteBombAudio();
};

}  // namespace Fizzmoor::Common
