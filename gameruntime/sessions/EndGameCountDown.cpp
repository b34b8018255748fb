/*
 * Compares the two final scores and sets one of three animator triggers, whose hashes are computed
 * once per component, so 7 to 4 sets the player-one trigger and 5 to 5 the tie.
 */
#include "gameruntime/sessions/EndGameCountDown.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"

namespace Fizzmoor::Common {

void EndGameCountDown::PlayMatchResultClip(int player1Score, int player2Score) {
    engine::Animator* target = animator.get();
    if (!target) {
        engine::LogError("EndGameCountDown: no animator on " + gameObject().name() + "; the result is not shown");
        return;
    }
    if (player1Score > player2Score) {
        target->SetTrigger(p1WinTrigger_);
    } else if (player2Score > player1Score) {
        target->SetTrigger(p2WinTrigger_);
    } else {
        target->SetTrigger(tieTrigger_);
    }
}

}  // namespace Fizzmoor::Common
