#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"
#include "foundation/analytics/ActivityBase.h"
#include "foundation/messaging/AsyncMessageBroker.h"
#include "landing/collection/MiniGameIcon.h"

#include <memory>

namespace Fizzmoor::Common {

// The entry of one game in the collection's list: its name, its icon (made from `iconTemplate`
// inside `iconContainer`) with the "new game" badge shown while the played-games table holds the
// game as not yet played, and a tap that publishes the game. Main thread.
class MiniGameButton : public engine::Component {
public:
    std::shared_ptr<ActivityBase> game;
    engine::Ref<engine::ui::Text> titleLabel;
    engine::Ref<engine::GameObject> iconContainer;
    engine::Prefab iconTemplate;
    engine::Ref<MiniGameIcon> miniGameIcon;
    AsyncMessageBroker<std::shared_ptr<ActivityBase>> didSelectGame;

    void OnCreated() override;
    void OnStarted() override;
    void DidTapGame();

private:
    void RefreshBadge(const std::map<std::string, bool>& played);
};

}  // namespace Fizzmoor::Common
