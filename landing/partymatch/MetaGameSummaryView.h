#pragma once

#include "engine/core/Ref.h"
#include "foundation/messaging/AsyncMessageBroker.h"
#include "foundation/views/EmptyMessage.h"
#include "foundation/views/View.h"

#include <cstdint>
#include <memory>

class ActivityBase;

namespace engine {
class FeedbackPlayer;
class GameObject;
namespace ui {
class Text;
}
}  // namespace engine

namespace Fizzmoor::Common {

class MetaGameVideoLoader;
class PlayerScore;

// The round summary of the party match and, after the last game, its winner screen with the
// highlight video and the exit, rematch and video buttons.
class MetaGameSummaryView : public View {
public:
    enum class WinnerType : int32_t { Tie = 0, PlayerOne = 1, PlayerTwo = 2 };

    static constexpr const char* kVideoExportFtuxKey = "kHasShownVideoExportFtux";

    engine::Ref<PlayerScore> playerOneScore;
    engine::Ref<PlayerScore> playerTwoScore;
    engine::Ref<engine::GameObject> scoreContainer;
    engine::Ref<engine::GameObject> winnerContainer;
    engine::Ref<engine::ui::Text> gameTitleLabel;
    engine::Ref<engine::ui::Text> metaGameTitleLabel;
    engine::Ref<engine::GameObject> collageButton;
    engine::Ref<engine::GameObject> playerOneNameLabel;
    engine::Ref<engine::GameObject> playerTwoNameLabel;
    engine::Ref<engine::GameObject> tieWinnerBoard;
    engine::Ref<engine::GameObject> playerOneWinnerBoard;
    engine::Ref<engine::GameObject> playerTwoWinnerBoard;
    engine::Ref<MetaGameVideoLoader> videoLoader;
    engine::Ref<engine::FeedbackPlayer> feedbackShowCollageFtux;
    bool isGameEnded = false;
    std::shared_ptr<const ActivityBase> miniGame;
    std::shared_ptr<const ActivityBase> metaGame;
    AsyncMessageBroker<EmptyMessage> onTapShowCollage;
    AsyncMessageBroker<EmptyMessage> onTapRematch;
    AsyncMessageBroker<EmptyMessage> onTapExit;

    void TapRematchButton() { onTapRematch.Publish(EmptyMessage{}); }
    void TapExitButton() { onTapExit.Publish(EmptyMessage{}); }
    void ShowSessionThumbnailCollages();
    void TryShowCollageTutorial();
    void HideCollageTutorial();
    void TransitionToWinnerView(WinnerType winnerType);
    // Whether the winner screen is showing.
    bool showsWinner() const { return showsWinner_; }
    // On the winner screen the back key acts as the exit button; the round summary ignores it.
    bool OnBackPressed() override {
        if (showsWinner_) TapExitButton();
        return false;
    }

    void OnStarted() override;
    void OnDestroyed() override;

private:
    bool showsWinner_ = false;
};

}  // namespace Fizzmoor::Common
