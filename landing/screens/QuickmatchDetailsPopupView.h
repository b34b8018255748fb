#pragma once

#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "foundation/localisation/IOnLocaleChangedListener.h"
#include "landing/gallery/BaseMetaGameDetailsView.h"

#include <cstdint>
#include <memory>

class BestOfNMetagameConfig;

namespace Fizzmoor::Common {

// The quick-match tile's details popup: the players choose the number of rounds (odd, 1 to the
// maximum, in steps of 2); the choice goes into the shared match configuration and is remembered.
class QuickmatchDetailsPopupView : public BaseMetaGameDetailsView, public IOnLocaleChangedListener {
public:
    static constexpr int32_t minimumRounds = 1;

    engine::Ref<engine::ui::Text> playerAndDurationLabel;
    engine::Ref<engine::ui::Text> introLabel;
    engine::Ref<engine::ui::Button> decrementButton;
    engine::Ref<engine::ui::Button> incrementButton;
    engine::Ref<engine::ui::Text> numberOfRoundsLabel;
    engine::Ref<engine::ui::Text> roundsLabel;
    std::shared_ptr<BestOfNMetagameConfig> bestOfNMetagameConfig;
    int32_t maximumRounds = 17;
    engine::Ref<engine::ui::Image> decrementButtonImage;
    engine::Ref<engine::ui::Image> incrementButtonImage;
    // The number of mini-games the players can play (every game of the app).
    int32_t availableMiniGames = 0;

    // The highest odd round count for that many games, at most 17.
    static int32_t MaximumRounds(int32_t availableMiniGames);
    // The round count the popup opens with: the stored choice made odd and within the maximum, or 9.
    static int32_t StartingRounds(int32_t maximumRounds);
    // The match points that win a match of that many rounds.
    static int32_t WinsNeeded(int32_t rounds);
    // The estimated minutes of a match of that many rounds.
    static int32_t EstimatedMinutes(int32_t rounds);

    int32_t NumberOfRounds() const { return numberOfRounds_; }
    void SetNumberOfRounds(int32_t value);
    void IncrementNumberOfRounds() { SetNumberOfRounds(numberOfRounds_ + 2); }
    void DecrementNumberOfRounds() { SetNumberOfRounds(numberOfRounds_ - 2); }
    void UpdateRoundsState();
    engine::Task<void> UpdateLocalizedStrings(LocalizationManager::TextSettingsPtr textSettings) override;

    void OnCreated() override;
    void OnStarted() override;

private:
    int32_t numberOfRounds_ = 0;
};

}  // namespace Fizzmoor::Common
