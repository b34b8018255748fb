#pragma once

#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "foundation/analytics/ActivityBase.h"
#include "foundation/messaging/AsyncMessageBroker.h"
#include "foundation/views/EmptyMessage.h"
#include "landing/collection/MiniGameButton.h"
#include "landing/gallery/BaseMetaGameDetailsView.h"

#include <functional>
#include <memory>
#include <vector>

namespace Fizzmoor::Common {

// The collection's list: one entry per mini-game in a scroll view, the back button, keyboard and
// remote focus (back button -1, entries 0, 1, 2, ...), the focused entry's icon highlighted and
// scrolled to the middle. A tapped entry is marked as played in the save file and published on
// `onTapStart`; the back button publishes `onTapClose`. The back key closes the list. Main thread.
class PartyMiniGameSelectionView : public BaseMetaGameDetailsView {
public:
    engine::Ref<engine::ui::Button> backButton;
    std::vector<engine::Ref<MiniGameButton>> miniGameButtons;
    engine::Ref<engine::ui::ScrollRect> scrollRect;
    engine::Ref<engine::ui::RectTransform> scrollContentRect;
    engine::Ref<MiniGameButton> highlightedButton;
    // Scene content: the entry of one game. When the list has no entries of its own it makes one
    // per game of `miniGames`, in order, under the scroll content.
    std::function<engine::Prefab(const std::shared_ptr<ActivityBase>&)> miniGameButtonTemplate;
    // Published when the back key is about to close the list.
    AsyncMessageBroker<EmptyMessage> onBackKey;

    bool OnBackPressed() override;
    void OnStarted() override;

    // Scrolls so that the target sits in the middle of the viewport; nothing for none.
    void SnapTo(engine::ui::RectTransform* target);

private:
    void MakeEntries();
    void OnEntryTapped(const std::shared_ptr<ActivityBase>& game);
    void OnFocusSelected(const KeyboardControlSelectable& selection);
};

}  // namespace Fizzmoor::Common
