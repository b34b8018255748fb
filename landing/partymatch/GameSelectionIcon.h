#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine::ui {
class Text;
}

namespace Fizzmoor::Common {

// A game's icon in the box pick; shows the new-game badge when its creator set isNew before its
// first frame.
class GameSelectionIcon : public engine::Component {
public:
    static constexpr const char* kNewBadgeKey = "view_minigame_icon_new";

    engine::Ref<engine::ui::Text> titleLabel;
    bool isNew = false;

    void OnStarted() override;
};

}  // namespace Fizzmoor::Common
