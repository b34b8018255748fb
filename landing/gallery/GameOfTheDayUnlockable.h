#pragma once

#include "landing/gallery/MetaGameUnlockable.h"

namespace Fizzmoor::Common {

// The game-of-the-day tile is never locked: full progress from its creation.
class GameOfTheDayUnlockable : public MetaGameUnlockable {
public:
    void OnCreated() override { progress.SetValue(kUnlocked); }
};

}  // namespace Fizzmoor::Common
