/*
 * Keeps one round count and derives everything the popup shows from it. Creation computes the
 * maximum and has to come before start, which clamps the opening count to it. Start, an accepted
 * change and a language change all end in UpdateRoundsState, which writes the shared configuration
 * and redraws labels, buttons and the tile.
 */
#include "landing/screens/QuickmatchDetailsPopupView.h"

#include "foundation/localisation/LocalizedStringKey.h"
#include "foundation/storage/PlayerPrefsStore.h"
#include "gameruntime/definitions/BestOfNMetagameConfig.h"
#include "landing/gallery/PartyMetaGameTile.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace Fizzmoor::Common {
namespace {

std::string Localized(const char* key) {
    return LocalizedStringKey::LocalizationStringEntry{LocalizationTableName::Main, key}.GetLocalizedString();
}

// Searches below the button, not on it: UpdateRoundsState deactivates the object of the image
// found, and the button's own picture would take the whole button with it.
engine::ui::Image* FirstChildImage(engine::ui::Button* button) {
    if (!button) return nullptr;
    for (engine::Transform* child : button->transform().children()) {
        if (auto* image = child->gameObject().GetComponentInChildren<engine::ui::Image>(true)) return image;
    }
    return nullptr;
}

}  // namespace

int32_t QuickmatchDetailsPopupView::MaximumRounds(int32_t availableMiniGames) {
    const int32_t n = availableMiniGames;
    // 12 games give 11; 40 give 39 and so 17; 0 gives -1, which the lower bound lifts to 1.
    return std::max(minimumRounds, std::min<int32_t>(17, n % 2 != 0 ? n : n - 1));
}

int32_t QuickmatchDetailsPopupView::StartingRounds(int32_t maximum) {
    int32_t saved = PlayerPrefsStore::store().GetInt(PlayerPrefsStore::Key::selectedBestOfNRound, 0);
    // With nothing stored the popup opens at 9, or at a smaller maximum. A stored 8 becomes 7; a
    // stored 15 with a maximum of 11 becomes 11.
    if (saved <= 0) return std::min<int32_t>(maximum, 9);
    if (saved % 2 == 0) saved -= 1;
    return std::min(saved, maximum);
}

int32_t QuickmatchDetailsPopupView::WinsNeeded(int32_t rounds) {
    // More than half the rounds: 9 * 0.5 = 4.5, floored to 4, plus 1 is 5.
    return static_cast<int32_t>(std::lround(std::floor(static_cast<float>(rounds) * 0.5f) + 1.0f));
}

// The extra minute is added after rounding, so 9 rounds give 7 + 1 = 8 and 3 rounds give 2 + 1 =
// 3.
int32_t QuickmatchDetailsPopupView::EstimatedMinutes(int32_t rounds) {
    // Round half to even, as the estimate was specified: 6.75 -> 7, 2.25 -> 2.
    return static_cast<int32_t>(std::nearbyint(static_cast<double>(rounds) * 0.75)) + 1;
}

void QuickmatchDetailsPopupView::OnCreated() {
    BaseMetaGameDetailsView::OnCreated();
    decrementButtonImage = FirstChildImage(decrementButton.get());
    incrementButtonImage = FirstChildImage(incrementButton.get());
    // availableMiniGames must be set by now; while it is 0 the maximum comes out as 1.
    maximumRounds = MaximumRounds(availableMiniGames);
}

void QuickmatchDetailsPopupView::OnStarted() {
    BaseMetaGameDetailsView::OnStarted();
    // Assigned directly, so a choice lowered to fit the maximum is not written over the stored
    // one.
    numberOfRounds_ = StartingRounds(maximumRounds);
    UpdateRoundsState();
}

void QuickmatchDetailsPopupView::SetNumberOfRounds(int32_t value) {
    if (value == numberOfRounds_) return;
    const bool up = value > numberOfRounds_ && value <= maximumRounds;
    const bool down = value < numberOfRounds_ && value > 0;
    // Out-of-range steps are dropped, not clamped: at a maximum of 11 a step up asks for 13 and
    // changes nothing, and nothing is stored.
    if (!up && !down) return;
    numberOfRounds_ = value;
    PlayerPrefsStore::store().SetInt(PlayerPrefsStore::Key::selectedBestOfNRound, value);
    UpdateRoundsState();
}

void QuickmatchDetailsPopupView::UpdateRoundsState() {
    const int32_t n = numberOfRounds_;
    if (bestOfNMetagameConfig) bestOfNMetagameConfig->numberOfRounds = n;
    const bool more = n < maximumRounds;
    const bool fewer = n > minimumRounds;
    if (incrementButton) incrementButton->SetInteractable(more);
    if (incrementButtonImage) incrementButtonImage->gameObject().SetActive(more);
    if (decrementButton) decrementButton->SetInteractable(fewer);
    if (decrementButtonImage) decrementButtonImage->gameObject().SetActive(fewer);
    const int winsRounded = WinsNeeded(n);
    if (introLabel) {
        introLabel->SetText(LocalizedStringKey::LocalizationStringEntry{LocalizationTableName::Main, "tile_popup_quickmatch_description"}
                                .GetLocalizedString(winsRounded));
    }
    const int minutes = EstimatedMinutes(n);
    if (playerAndDurationLabel) {
        playerAndDurationLabel->SetText(fmt::format("{0} • {1} {2}", Localized("tile_popup_quickmatch_number_players"), minutes,
                                                    Localized("tile_popup_quickmatch_number_duration")));
    }
    // The tile under the popup shows the same estimate.
    if (PartyMetaGameTile* owner = tile.get(); owner && owner->duration != minutes) {
        owner->duration = minutes;
        owner->UpdateText();
    }
    if (numberOfRoundsLabel) numberOfRoundsLabel->SetText(fmt::format("{}", winsRounded));
    if (roundsLabel) roundsLabel->SetText(Localized("tile_popup_quickmatch_selection_suffix"));
}

engine::Task<void> QuickmatchDetailsPopupView::UpdateLocalizedStrings(LocalizationManager::TextSettingsPtr) {
    UpdateRoundsState();
    co_return;
}

}  // namespace Fizzmoor::Common
