#pragma once

#include "engine/core/Ref.h"
#include "landing/gallery/BaseMetaGameDetailsView.h"

#include <memory>

namespace engine::ui {
class Text;
}

namespace Fizzmoor::Common {

class GameEmblem;

// The game-of-the-day tile's details popup: the day's game with its icon and name.
class GameOfTheDayDetailsView : public BaseMetaGameDetailsView {
public:
    engine::Ref<GameEmblem> gameIconImage;
    engine::Ref<engine::ui::Text> gameNameLabel;
    std::shared_ptr<ActivityBase> game;

    void OnStarted() override;
};

}  // namespace Fizzmoor::Common
