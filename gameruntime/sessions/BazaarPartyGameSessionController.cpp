/*
 * Ties the score controllers of two players to one session: their changes are passed on as a
 * single event, and ending the session locks both sides, shows the result and stores the scores.
 * Listening starts in OnCreated and stops in OnDestroyed. EndSession needs both sides, while
 * TriggerEndGame can run with either one missing.
 */
#include "gameruntime/sessions/BazaarPartyGameSessionController.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "foundation/storage/PlayerPrefsStore.h"

#include <fmt/format.h>

#include <stdexcept>

namespace Fizzmoor::Common {

void BazaarPartyGameSessionController::OnCreated() {
    // Sides set after creation are not listened to; a scene sets both before it is built.
    if (BazaarPartyScoreController* left = leftScoreController.get()) {
        // Remembers the controller that was really subscribed to. The public reference can be
        // reassigned later, and the handle is good only for the event that issued it.
        leftListened_ = left;
        leftHandle_ = left->scoreUpdated.Add([this](int, int) { scoreChanged.Invoke(); }, this);
    }
    if (BazaarPartyScoreController* right = rightScoreController.get()) {
        rightListened_ = right;
        rightHandle_ = right->scoreUpdated.Add([this](int, int) { scoreChanged.Invoke(); }, this);
    }
}

void BazaarPartyGameSessionController::OnDestroyed() {
    // A side that is already gone gives null here and is skipped.
    if (BazaarPartyScoreController* left = leftListened_.get()) left->scoreUpdated.Remove(leftHandle_);
    if (BazaarPartyScoreController* right = rightListened_.get()) right->scoreUpdated.Remove(rightHandle_);
    leftListened_.reset();
    rightListened_.reset();
}

BazaarPartyScoreController* BazaarPartyGameSessionController::GetScoreController(int playerIndex) const {
    return playerIndex == 0 ? leftScoreController.get() : rightScoreController.get();
}

void BazaarPartyGameSessionController::ShowCountdown() {
    if (EndGameCountDown* countdown = endGameCountDown.get()) countdown->gameObject().SetActive(true);
}

void BazaarPartyGameSessionController::TriggerEndGame() {
    // Listeners run before the two sides are locked, so a score they still change counts in the
    // result below.
    onGameIsEnded.Invoke();
    BazaarPartyScoreController* left = leftScoreController.get();
    BazaarPartyScoreController* right = rightScoreController.get();
    if (left) left->SetGameEnded();
    if (right) right->SetGameEnded();
    if (EndGameCountDown* countdown = endGameCountDown.get()) {
        countdown->gameObject().SetActive(true);
        // A missing side counts as 0, so the result can still be played.
        countdown->PlayMatchResultClip(left ? left->score() : 0, right ? right->score() : 0);
    }
}

void BazaarPartyGameSessionController::EndSession(const std::shared_ptr<Session>& session, bool isEndedCompletely,
                                                  bool isRestart) {
    BazaarPartyScoreController* left = leftScoreController.get();
    BazaarPartyScoreController* right = rightScoreController.get();
    // Both pointers are used unchecked further down. Throwing before the base call also leaves the
    // session as it was.
    if (!left) throw std::logic_error(kLeftMissing);
    if (!right) throw std::logic_error(kRightMissing);
    SessionController::EndSession(session, isEndedCompletely, isRestart);
    // Comes before the null check, so the game ends and shows its result even when there is no
    // session to save.
    TriggerEndGame();
    if (!session) return;
    engine::LogInfo(fmt::format("BazaarPartyGameSessionController: end session, game Id = {}, local Id = {}",
                                GameIdMethods::Name(session->gameId), session->localId));
    session->endTime = LocalNow();
    // Read after TriggerEndGame, so the saved scores include changes made by the listeners of
    // onGameIsEnded.
    session->leftPlayerScore = static_cast<float>(left->score());
    session->rightPlayerScore = static_cast<float>(right->score());
    session->overrideLeftPlayerName = overrideLeftPlayerName;
    session->overrideRightPlayerName = overrideRightPlayerName;
    if (PlayerPrefsStore::saveSession()) SaveSession(*session, true);
}

}  // namespace Fizzmoor::Common
