#pragma once

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"
#include "foundation/analytics/ActivityBase.h"
#include "foundation/util/GameId.h"
#include "gameruntime/setup/SetupAnimationPanel.h"

#include <memory>

namespace Fizzmoor::Common {

// The instruction panel of a game's setup rule stage: the game's name and short rule, its intro
// animation and a countdown of the seconds left. The first showing lasts four plays of the intro
// clip, the next three showings three, later ones two; showings are counted per game in the save
// file. The setup screen creates and destroys the panel. Main thread.
// Its `game` is set by the setup screen right after it creates the panel.
class AnimatedSetupInstruction : public SetupAnimationPanel {
public:
    static constexpr const char* kTimesShownKey = "kTimesShownInstructionPartyMiniGameIds";
    static constexpr const char* kCountdownKey = "view_game_instruction_countdown";

    // Seconds left.
    float animationTime = 5.0f;
    engine::Ref<engine::GameObject> animationContainer;
    engine::Ref<engine::ui::Text> titleLabel;
    engine::Ref<engine::ui::Text> instructionLabel;
    engine::Ref<engine::ui::Text> countdownLabel;

    // 0 without a game or intro; else the clip length x 4, 3 or 2 by the times shown, rounded up.
    static float GetAnimationTimeForGame(const ActivityBase* gameWithIntro);
    static int GetTimesShown(GameId gameId);
    static void IncrementAndSetTimesShown(GameId gameId);
    // The panel as the setup screens show it: the name, the rule, the animation's place and the
    // countdown, centred over the camera picture.
    static engine::Prefab Template();

    void OnStarted() override;
    void StartCountdown();

private:
    engine::Task<void> Countdown();
    void ShowCountdown();
};

}  // namespace Fizzmoor::Common
