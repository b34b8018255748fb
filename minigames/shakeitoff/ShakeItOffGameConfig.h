#pragma once

#include "gameruntime/definitions/CustomLabel.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Fizzmoor::ShakeItOff {

// The shaking game's settings asset; the defaults are those of a new asset.
struct ShakeItOffGameConfig {
    using Key = Fizzmoor::Common::CustomLabel::Key;

    int32_t gameDuration = 45;  // seconds: the time base of the spawn interval ramp
    float spawnIntervalMinimum = 2.0f;
    float spawnIntervalMaximum = 5.0f;
    int32_t numberOfPlayers = 2;
    std::vector<Key> normalNodeKeys{Key::RightWrist, Key::LeftWrist, Key::RightElbow, Key::LeftElbow, Key::RightKnee, Key::LeftKnee};
    std::vector<Key> hardNodeKeys{Key::Nose, Key::Chest, Key::LeftShoulder, Key::RightShoulder, Key::RightEar, Key::LeftEar};

    float SpawnInterval(float elapsed) const {
        const float f = gameDuration > 0 ? std::clamp(elapsed / static_cast<float>(gameDuration), 0.0f, 1.0f) : 1.0f;
        return spawnIntervalMinimum + (spawnIntervalMaximum - spawnIntervalMinimum) * f;
    }
};

}  // namespace Fizzmoor::ShakeItOff
