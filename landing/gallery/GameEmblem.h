#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "foundation/analytics/ActivityBase.h"
#include "foundation/util/GameId.h"

#include <glm/glm.hpp>

#include <string>

namespace Fizzmoor::Common {

// The drawn emblem of a game (there is no artwork): a badge in the game's own colour with the
// game's picture (GameEmblemArt; a short glyph for a game without one), and optionally its name.
// Main thread.
class GameEmblem : public engine::Component {
public:
    engine::Ref<engine::ui::Image> badge;
    engine::Ref<engine::ui::Text> glyph;
    engine::Ref<engine::ui::Text> caption;
    // The width of the picture drawn on the badge.
    float pictureSize = 100.0f;
    // The picture of the game set last; none for a game without one.
    engine::Ref<engine::GameObject> picture;

    void SetGame(const ActivityBase& game);

    // The colour of a game: fixed for the meta games, spread around the colour wheel for the rest.
    static glm::vec4 ColourOf(GameId id);
    // Up to two capital letters from the game's display name ("Cat Stack" -> "CS").
    static std::string GlyphOf(const std::string& displayName);
};

}  // namespace Fizzmoor::Common
