/*
 * Fills one list entry: it builds the icon when created, sets the title and follows the
 * played-games table once started, and publishes its game on a tap.
 */
#include "landing/collection/MiniGameButton.h"

#include "engine/base/Log.h"
#include "foundation/storage/SaveFileWrapper.h"
#include "foundation/util/GameId.h"

namespace Fizzmoor::Common {

void MiniGameButton::OnCreated() {
    if (!iconTemplate.build) return;
    engine::GameObject* parent = iconContainer ? iconContainer.get() : &gameObject();
    engine::GameObject& icon = engine::Instantiate(iconTemplate, parent);
    miniGameIcon = icon.GetComponent<MiniGameIcon>();
    if (!miniGameIcon) engine::LogError("MiniGameButton: the icon template " + iconTemplate.name + " carries no MiniGameIcon");
}

void MiniGameButton::OnStarted() {
    if (titleLabel && game) titleLabel->SetText(game->name());
    // The subscription can outlive a call into this entry, so the callback checks the reference
    // first.
    engine::Ref<MiniGameButton> self(this);
    LocalPersistence::SaveFileWrapper::playedStandaloneMiniGameDict()
        .Subscribe([self](const std::map<std::string, bool>& played) {
            if (self) self->RefreshBadge(played);
        })
        .AddTo(destroyCancellationToken());
}

void MiniGameButton::RefreshBadge(const std::map<std::string, bool>& played) {
    MiniGameIcon* icon = miniGameIcon.get();
    if (!icon || !icon->newModeIcon) return;
    bool isNew = false;
    if (game) {
        // The badge needs an entry that says false. A game missing from the table gets none, and
        // neither does a played one.
        auto entry = played.find(GameIdMethods::Name(game->id));
        isNew = entry != played.end() && !entry->second;
    }
    icon->newModeIcon->SetActive(isNew);
}

void MiniGameButton::DidTapGame() { didSelectGame.Publish(game); }

}  // namespace Fizzmoor::Common
