#pragma once

#include <memory>

namespace engine {
class AudioClip;
}

namespace Fizzmoor::CopyCat {

// The pose-copy game's settings. The stage reads only endGameWhenPosesExhausted; the game's
// length is the core's time limit.
struct CopyCatGameConfig {
    int gameDuration = 60;
    int bestOfNRounds = 5;
    // Ends the game at the verdict end after the last round of the last level.
    bool endGameWhenPosesExhausted = false;
    bool endGameByRounds = false;
    int minimumPoseMatchScore = 60;
    int minimumPoseMatchScoreBoostRange = 5;
    std::shared_ptr<engine::AudioClip> countdownSound;
};

}  // namespace Fizzmoor::CopyCat
