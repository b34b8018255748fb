#pragma once

#include "engine/core/GameObject.h"
#include "foundation/util/GameId.h"

#include <glm/glm.hpp>

namespace Fizzmoor::Common {

// The drawn picture of every game and meta game (there is no artwork): a few rounded shapes in
// white, a dark shade of the game's colour and the accent yellow, showing what the game is about.
// Main thread.
class GameEmblemArt {
public:
    // Whether `id` has a picture.
    static bool HasPicture(GameId id);
    // Draws the picture of `id` into a new child "Emblem" of `parent`, centred, about `size` wide,
    // the dark shade taken from `colour`; none (and nullptr) for an id without one.
    static engine::GameObject* Draw(engine::GameObject& parent, GameId id, float size, glm::vec4 colour);
};

}  // namespace Fizzmoor::Common
