/*
 * Runs a tile's way from locked to unlocked. A tile starting below 100 listens to its unlockable;
 * when progress reaches 100 it only announces this through canUnlock and stays locked. The unlock
 * itself needs a call to UnlockTileWithAnimation, whose delayed end clears the lock and publishes
 * unlockTile. The tip bubble follows the same pattern of a flag, a delay and an end step.
 */
#include "landing/gallery/PartyMetaGameTile.h"

#include "engine/async/Awaitables.h"
#include "foundation/analytics/AnalyticsManager.h"

#include <memory>

namespace Fizzmoor::Common {

void PartyMetaGameTile::OnStarted() {
    UpdateText();
    if (unlockable && unlockable->progress.Value() < MetaGameUnlockable::kUnlocked) {
        engine::Ref<PartyMetaGameTile> self(this);
        // Shared and empty at first, so the first value always passes, even 0, and later calls
        // compare with the last one taken.
        auto last = std::make_shared<std::optional<int>>();
        engine::Subscription subscription = unlockable->progress.Subscribe([self, last](const int32_t& value) {
            if (*last && **last == value) return;  // distinct values only
            *last = value;
            if (self) self->UpdateProgress(value);
        });
        subscription.AddTo(destroyCancellationToken());
    } else {
        ShowAsUnlocked();
    }
}

void PartyMetaGameTile::OnActivated() {
    // Announces again on activation if progress was reached but the unlock never finished.
    if (unlockProgress >= MetaGameUnlockable::kUnlocked && !isUnlocked) UpdateLockState();
}

void PartyMetaGameTile::UpdateProgress(int progress) {
    unlockProgress = progress;
    if (progress >= MetaGameUnlockable::kUnlocked && !isUnlocked) UpdateLockState();
}

void PartyMetaGameTile::UpdateLockState() { canUnlock.Publish({}); }

void PartyMetaGameTile::ShowAsUnlocked() {
    isUnlocked = true;
    if (lockIndicator) lockIndicator->SetActive(false);
}

void PartyMetaGameTile::ShowUnlockTip() {
    // A second call while the bubble is up is dropped, so two delays never run at once and the
    // first cannot hide a later bubble.
    if (isShowingNotification) return;
    isShowingNotification = true;
    if (unlockTipBubble) unlockTipBubble->SetActive(true);
    PlayTip().Forget("PartyMetaGameTile.ShowUnlockTip");
}

void PartyMetaGameTile::OnUnlockTipAnimationEnded() {
    isShowingNotification = false;
    if (unlockTipBubble) unlockTipBubble->SetActive(false);
}

void PartyMetaGameTile::UnlockTileWithAnimation() {
    if (game) AnalyticsManager::shared().UnlockMetaGame(*game);
    isUnlockAnimationPlaying = true;
    PlayUnlock().Forget("PartyMetaGameTile.UnlockTileWithAnimation");
}

void PartyMetaGameTile::OnUnlockAnimationEnded() {
    isUnlockAnimationPlaying = false;
    // A tile already unlocked publishes nothing, so listeners hear of one unlock only.
    if (isUnlocked) return;
    isUnlocked = true;
    if (lockIndicator) lockIndicator->SetActive(false);
    unlockTile.Publish({});
}

void PartyMetaGameTile::UpdateText() {
    if (!gameDurationLabel) return;
    LocalizedStringKey::LocalizationStringEntry entry{LocalizationTableName::Main, kDurationKey};
    gameDurationLabel->SetText(entry.GetLocalizedString(duration));
}

engine::Task<void> PartyMetaGameTile::UpdateLocalizedStrings(LocalizationManager::TextSettingsPtr) {
    UpdateText();
    co_return;
}

engine::Task<void> PartyMetaGameTile::PlayUnlock() {
    // Waiting on the tile's own token ties the delay to its lifetime.
    engine::CancellationToken lifetime = destroyCancellationToken();
    co_await engine::Delay(kUnlockAnimationSeconds, lifetime);
    OnUnlockAnimationEnded();
}

engine::Task<void> PartyMetaGameTile::PlayTip() {
    engine::CancellationToken lifetime = destroyCancellationToken();
    co_await engine::Delay(kNotificationSeconds, lifetime);
    OnUnlockTipAnimationEnded();
}

}  // namespace Fizzmoor::Common
