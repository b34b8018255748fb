#include "landing/screens/QuickmatchDetailsPopupView.h"

#include "foundation/localisation/LocalizedStringKey.h"
#include "foundation/storage/PlayerPrefsStore.h"
#include "gameruntime/definitions/BestOfNMetagameConfig.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace Fizzmoor::Common {
namespace {

std::string Localized(const char* key) {
    return LocalizedStringKey::LocalizationStringEntry{LocalizationTableName::Main, key}.GetLocalizedString();
}

engine::ui::Image* FirstChildImage(engine::ui::Button* button) {
    if (!button) return nullptr;
    for (engine::Transform* child : button->transform().children()) {
        if (auto* image = child->gameObject().GetComponentInChildren<engine::ui::Image>(true)) return image;
    }
    return nullptr;
}

}  // namespace

void QuickmatchDetailsPopupView::OnCreated() {
    BaseMetaGameDetailsView::OnCreated();
    decrementButtonImage = FirstChildImage(decrementButton.get());
    incrementButtonImage = FirstChildImage(incrementButton.get());
    const int32_t n = availableMiniGames;
    maximumRounds = std::min<int32_t>(17, n % 2 != 0 ? n : n - 1);
    if (maximumRounds < minimumRounds) maximumRounds = minimumRounds;
}

void QuickmatchDetailsPopupView::OnStarted() {
    BaseMetaGameDetailsView::OnStarted();
    int32_t saved = PlayerPrefsStore::store().GetInt(PlayerPrefsStore::Key::selectedBestOfNRound, 0);
    if (saved <= 0) {
        numberOfRounds_ = std::min<int32_t>(maximumRounds, 9);
    } else {
        if (saved % 2 == 0) saved -= 1;
        numberOfRounds_ = std::min(saved, maximumRounds);
    }
    UpdateRoundsState();
}

void QuickmatchDetailsPopupView::SetNumberOfRounds(int32_t value) {
    if (value == numberOfRounds_) return;
    const bool up = value > numberOfRounds_ && value <= maximumRounds;
    const bool down = value < numberOfRounds_ && value > 0;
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
    const float wins = std::floor(static_cast<float>(n) * 0.5f) + 1.0f;
    const int winsRounded = static_cast<int>(std::lround(wins));
    if (introLabel) {
        introLabel->SetText(LocalizedStringKey::LocalizationStringEntry{LocalizationTableName::Main, "tile_popup_quickmatch_description"}
                                .GetLocalizedString(winsRounded));
    }
    // Round half to even, as the estimate was specified: 6.75 -> 7, 2.25 -> 2.
    const int minutes = static_cast<int>(std::nearbyint(static_cast<double>(n) * 0.75)) + 1;
    if (playerAndDurationLabel) {
        playerAndDurationLabel->SetText(fmt::format("{0} • {1} {2}", Localized("tile_popup_quickmatch_number_players"), minutes,
                                                    Localized("tile_popup_quickmatch_number_duration")));
    }
    if (numberOfRoundsLabel) numberOfRoundsLabel->SetText(fmt::format("{}", winsRounded));
    if (roundsLabel) roundsLabel->SetText(Localized("tile_popup_quickmatch_selection_suffix"));
}

engine::Task<void> QuickmatchDetailsPopupView::UpdateLocalizedStrings(LocalizationManager::TextSettingsPtr) {
    UpdateRoundsState();
    co_return;
}

}  // namespace Fizzmoor::Common
