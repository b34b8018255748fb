#pragma once

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "foundation/analytics/ActivityBase.h"
#include "foundation/localisation/IOnLocaleChangedListener.h"
#include "foundation/localisation/LocalizedStringKey.h"
#include "foundation/messaging/AsyncMessageBroker.h"
#include "foundation/views/EmptyMessage.h"
#include "landing/gallery/MetaGameUnlockable.h"

#include <memory>
#include <string>
#include <vector>

namespace Fizzmoor::Common {

class TimeLimitedGameLoader;

// One landing tile: the meta game it starts, the screens it opens, its texts, and its lock state
// driven by its unlockable's progress (100 = unlocked; no unlockable: always unlocked). The unlock
// and the tip bubble are timed animations whose ends run the end steps. Main thread.
class PartyMetaGameTile : public engine::Component, public IOnLocaleChangedListener {
public:
    static constexpr const char* kDurationKey = "tile_duration";
    static constexpr float kUnlockAnimationSeconds = 0.6f;
    static constexpr float kNotificationSeconds = 1.4f;

    std::shared_ptr<ActivityBase> game;
    engine::Ref<engine::ui::Button> tileButton;
    // Empty: the tap hands over directly.
    engine::Prefab metaGamePopupView;
    std::vector<std::shared_ptr<ActivityBase>> miniGames;
    // Empty: the tile opens no meta-game view manager.
    engine::Prefab viewManager;
    LocalizedStringKey::LocalizationStringEntry shortInstruction;
    std::string longInstruction;
    int duration = 0;
    engine::Ref<engine::ui::Text> gameDurationLabel;
    engine::Ref<engine::GameObject> onePlayerContainer;
    engine::Ref<engine::GameObject> twoPlayerContainer;
    int numberOfPlayers = 2;
    engine::Ref<TimeLimitedGameLoader> timeLimitedGameLoader;
    engine::Ref<engine::GameObject> lockIndicator;
    // The unlock-tip bubble; shown while "IsShowingNotification" holds.
    engine::Ref<engine::GameObject> unlockTipBubble;
    engine::Ref<MetaGameUnlockable> unlockable;
    bool isUnlocked = false;
    AsyncMessageBroker<EmptyMessage> canUnlock;
    AsyncMessageBroker<EmptyMessage> unlockTile;
    int unlockProgress = 0;
    // The animator parameters "IsUnlocked" and "IsShowingNotification".
    bool isUnlockAnimationPlaying = false;
    bool isShowingNotification = false;

    void OnStarted() override;
    void OnActivated() override;

    void UpdateProgress(int progress);
    void UpdateLockState();
    void ShowAsUnlocked();
    void ShowUnlockTip();
    void UnlockTileWithAnimation();
    void UpdateText();
    engine::Task<void> UpdateLocalizedStrings(LocalizationManager::TextSettingsPtr textSettings) override;

    // End events of the two animations.
    void OnUnlockAnimationEnded();
    void OnUnlockTipAnimationEnded();

private:
    engine::Task<void> PlayUnlock();
    engine::Task<void> PlayTip();
};

}  // namespace Fizzmoor::Common
