/*
 * Turns taps on the popup's buttons into messages; a missing tile is published as a null game.
 */
#include "landing/gallery/BaseMetaGameDetailsView.h"

#include "landing/gallery/PartyMetaGameTile.h"

namespace Fizzmoor::Common {

void BaseMetaGameDetailsView::TapCloseButton() { onTapClose.Publish({}); }

void BaseMetaGameDetailsView::TapStartButton() { onTapStart.Publish(tile ? tile->game : nullptr); }

}  // namespace Fizzmoor::Common
