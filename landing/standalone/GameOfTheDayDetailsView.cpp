/*
 * Fills the popup from the tile it belongs to: the tile's loader supplies today's game, which is
 * kept and shown as icon and name.
 */
#include "landing/standalone/GameOfTheDayDetailsView.h"

#include "engine/ui/Text.h"
#include "landing/gallery/GameEmblem.h"
#include "landing/gallery/PartyMetaGameTile.h"
#include "landing/gallery/TimeLimitedGameLoader.h"

namespace Fizzmoor::Common {

void GameOfTheDayDetailsView::OnStarted() {
    BaseMetaGameDetailsView::OnStarted();
    PartyMetaGameTile* owner = tile.get();
    TimeLimitedGameLoader* loader = owner ? owner->timeLimitedGameLoader.get() : nullptr;
    // Without a tile or loader, the icon and name stay as they were.
    if (!loader) return;
    game = loader->gameForToday;
    if (!game) return;
    if (GameEmblem* icon = gameIconImage.get()) icon->SetGame(*game);
    if (engine::ui::Text* label = gameNameLabel.get()) label->SetText(game->name());
}

}  // namespace Fizzmoor::Common
