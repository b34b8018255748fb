#pragma once

#include "engine/audio/AudioClip.h"

#include <cstdint>
#include <memory>
#include <string>

// The party-match settings asset, read by the game definitions and the game core.
class BestOfNMetagameConfig {
public:
    // Games in one match.
    int32_t numberOfRounds = 9;
    // Seconds of one party-match game.
    int32_t defaultGameDuration = 30;
    // Seconds of the match-highlight video.
    float metaGameVideoLength = 30.0f;
    // nullptr when the asset names no sound or it cannot be read.
    std::shared_ptr<engine::AudioClip> countdownSound;
    std::shared_ptr<engine::AudioClip> endMinigameSound;
};
