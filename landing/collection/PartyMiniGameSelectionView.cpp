/*
 * Makes the list's entries when it starts, connects their taps and the keyboard focus to handlers,
 * then focuses sort order 0. A tap goes into the played table before it goes out to listeners, so
 * they find the game already saved. A focus change swaps the highlighted icon and may scroll the
 * content. The focus handler has to be subscribed before the first focus is set, or the opening
 * highlight would be missed.
 */
#include "landing/collection/PartyMiniGameSelectionView.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/UiSystem.h"
#include "foundation/storage/SaveFileWrapper.h"
#include "foundation/util/GameId.h"

#include <algorithm>

namespace Fizzmoor::Common {

bool PartyMiniGameSelectionView::OnBackPressed() {
    onBackKey.Publish({});
    return true;
}

void PartyMiniGameSelectionView::OnStarted() {
    View::OnStarted();
    // Entries the list already has are kept, and no second set is made from the games.
    if (miniGameButtons.empty()) MakeEntries();
    if (backButton) RegisterButtonToKeyboardController(&backButton->gameObject(), -1);
    engine::Ref<PartyMiniGameSelectionView> self(this);
    int sortOrder = 0;
    for (const engine::Ref<MiniGameButton>& entry : miniGameButtons) {
        if (!entry) continue;
        entry->didSelectGame.Subscribe(
            [self](const std::shared_ptr<ActivityBase>& game) {
                if (self) self->OnEntryTapped(game);
            },
            destroyCancellationToken());
        // The order advances only for entries with a Button, so there are no gaps: if the second
        // of three has none, the others get 0 and 1.
        if (entry->GetComponent<engine::ui::Button>()) RegisterButtonToKeyboardController(&entry->gameObject(), sortOrder++);
    }
    onKeyboardControlButtonSelected.Subscribe(
        [self](const KeyboardControlSelectable& selection) {
            if (self) self->OnFocusSelected(selection);
        },
        destroyCancellationToken());
    SetSelectedButtonBySortOrder(0);
}

void PartyMiniGameSelectionView::MakeEntries() {
    if (!miniGameButtonTemplate) return;
    engine::GameObject* parent = scrollContentRect ? &scrollContentRect->gameObject() : &gameObject();
    for (const std::shared_ptr<ActivityBase>& game : miniGames) {
        if (!game) continue;
        engine::GameObject& object = engine::Instantiate(miniGameButtonTemplate(game), parent);
        if (MiniGameButton* entry = object.GetComponent<MiniGameButton>()) miniGameButtons.emplace_back(entry);
    }
}

void PartyMiniGameSelectionView::OnEntryTapped(const std::shared_ptr<ActivityBase>& game) {
    if (game) {
        auto& mirror = LocalPersistence::SaveFileWrapper::playedStandaloneMiniGameDict();
        // Copies the whole table so that the other games' entries are saved along with this one.
        std::map<std::string, bool> played = mirror.Value();
        played[GameIdMethods::Name(game->id)] = true;
        LocalPersistence::SaveFileWrapper::SaveWithObservable(LocalPersistence::SaveFileWrapper::kPlayedStandaloneMiniGameDict,
                                                              played, mirror);
    }
    // A null game skips the save above but is still published.
    onTapStart.Publish(game);
}

void PartyMiniGameSelectionView::OnFocusSelected(const KeyboardControlSelectable& selection) {
    engine::ui::Selectable* selected = selection.selectable.get();
    if (!selected) return;
    MiniGameButton* entry = nullptr;
    for (const engine::Ref<MiniGameButton>& candidate : miniGameButtons) {
        if (candidate && &candidate->gameObject() == &selected->gameObject()) entry = candidate.get();
    }
    if (!entry) return;
    if (highlightedButton && highlightedButton.get() != entry && highlightedButton->miniGameIcon) {
        highlightedButton->miniGameIcon->AnimateIcon(false);
    }
    if (entry->miniGameIcon) entry->miniGameIcon->AnimateIcon(true);
    highlightedButton = entry;
    // The back button (-1) has returned above as no entry, so this leaves out just the first
    // entry, which keeps the scroll position as it is.
    if (selection.sortOrder > 0) SnapTo(&engine::ui::RectTransform::Of(entry->gameObject()));
}

void PartyMiniGameSelectionView::SnapTo(engine::ui::RectTransform* target) {
    engine::ui::ScrollRect* scroll = scrollRect.get();
    engine::ui::RectTransform* content = scroll ? scroll->content() : nullptr;
    engine::ui::RectTransform* viewport = scroll ? scroll->viewport() : nullptr;
    if (!target || !content || !viewport) return;
    // Entries may have been made or moved since the last layout, and the positions below are read
    // from it.
    engine::ui::UiSystem::UpdateLayout();
    // The target's centre in the content's space.
    const glm::vec3 targetCentre = target->transform().TransformPoint(glm::vec3(target->rect().center(), 0.0f));
    const glm::vec3 p = content->transform().InverseTransformPoint(targetCentre);
    // The viewport's centre in the same space, offset by where the content sits now.
    const glm::vec3 viewportCentre = viewport->transform().TransformPoint(glm::vec3(viewport->rect().center(), 0.0f));
    // With the content at 0, the viewport's centre at -200 and the target's at -500 in content
    // space, y becomes 0 - 200 + 500 = 300, which lifts the target to the middle.
    const glm::vec2 c = content->anchoredPosition() + glm::vec2(content->transform().InverseTransformPoint(viewportCentre));
    float x = scroll->horizontal() ? c.x - p.x : content->anchoredPosition().x;
    float y = scroll->vertical() ? c.y - p.y : content->anchoredPosition().y;
    const float height = scrollContentRect ? scrollContentRect->rect().height : content->rect().height;
    // Near the top the result can be negative, for example -150, and is held at 0. The upper bound
    // is the content's full height.
    y = std::clamp(y, 0.0f, std::max(0.0f, height));
    content->SetAnchoredPosition({x, y});
}

}  // namespace Fizzmoor::Common
