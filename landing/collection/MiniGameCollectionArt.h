#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "foundation/analytics/ActivityBase.h"

#include <memory>

namespace Fizzmoor::Common {

// The collection's drawn look (there is no artwork): the manager, the list screen, one entry per
// game and each game's icon, a tile in the game's own colour with a simple emblem drawn from
// shapes. Main thread.
class MiniGameCollectionArt {
public:
    static constexpr float kEntryHeight = 170.0f;
    static constexpr float kEntrySpacing = 24.0f;

    // The manager on its own canvas object, with the list template set.
    static engine::Prefab Manager();
    static engine::Prefab SelectionView();
    static engine::Prefab Entry(const std::shared_ptr<ActivityBase>& game);
    static engine::Prefab Icon(const ActivityBase& game);
    // The emblem of a game drawn inside `parent` (centred, about `size` wide): a picture of what
    // the game is about, or its initials when it has none.
    static void DrawEmblem(engine::GameObject& parent, const ActivityBase& game, float size);
};

}  // namespace Fizzmoor::Common
