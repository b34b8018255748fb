#pragma once

#include "engine/reactive/ReactiveProperty.h"

namespace Fizzmoor::Common {

// What the one-score HUD reads of a scene's single-player game core: the player's best score
// fetched from the backend (0 until one arrives). The core implements it. Main thread.
class HighScoreSource {
public:
    virtual ~HighScoreSource() = default;
    virtual engine::ReactiveProperty<float>& fetchedHighScore() = 0;
};

}  // namespace Fizzmoor::Common
