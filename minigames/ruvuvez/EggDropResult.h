#pragma once

#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>

namespace engine {
class AudioClip;
}

namespace Fizzmoor::EggDrop {

// What a basket reports at the end of its belt: where it was, the share of the 50 points it earned
// (negative for a penalty), its owner and the award sound with how often to play it.
struct EggDropResult {
    glm::vec3 position{0.0f};
    float percentageOfMaxScoreAwarded = 0.0f;
    int32_t playerIndex = 0;
    std::shared_ptr<engine::AudioClip> awardAudioClip;
    int32_t audioRepeatCount = 1;
};

}  // namespace Fizzmoor::EggDrop
