#pragma once

#include "engine/core/Ref.h"
#include "foundation/analytics/ActivityBase.h"
#include "foundation/messaging/AsyncMessageBroker.h"
#include "foundation/views/EmptyMessage.h"
#include "foundation/views/View.h"

#include <memory>
#include <vector>

namespace Fizzmoor::Common {

class PartyMetaGameTile;

// Base of the details popups a tile opens before its meta game starts. Its start and close buttons
// publish on the two streams; whoever opened it decides what follows. Main thread.
class BaseMetaGameDetailsView : public View {
public:
    engine::Ref<PartyMetaGameTile> tile;
    std::vector<std::shared_ptr<ActivityBase>> miniGames;
    // Carries the tile's game (none when the tile has none).
    AsyncMessageBroker<std::shared_ptr<ActivityBase>> onTapStart;
    AsyncMessageBroker<EmptyMessage> onTapClose;

    void TapCloseButton();
    void TapStartButton();
};

}  // namespace Fizzmoor::Common
