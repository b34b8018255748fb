/*
 * Runs the base class's ending first, then copies both sides' scores, the name overrides and the
 * local-side flag into the session and saves it.
 */
#include "gameruntime/sessions/CompetitiveSessionController.h"

#include "engine/base/Log.h"

#include <fmt/format.h>

#include <stdexcept>

namespace Fizzmoor::Common {

void CompetitiveSessionController::EndSession(const std::shared_ptr<Session>& session, bool isEndedCompletely,
                                              bool isRestart) {
    SessionController::EndSession(session, isEndedCompletely, isRestart);
    if (session) {
        engine::LogInfo(fmt::format("CompetitiveSessionController: end session, game Id = {}, local Id = {}",
                                    GameIdMethods::Name(session->gameId), session->localId));
    }
    ScoreController* left = leftScoreController.get();
    ScoreController* right = rightScoreController.get();
    // The base ending has already run here, so a missing side throws with nothing saved by this
    // method. The check comes before the null test on the session, so a missing side throws even
    // when there is no session to fill.
    if (!left) throw std::logic_error(kLeftMissing);
    if (!right) throw std::logic_error(kRightMissing);
    if (!session) return;
    session->endTime = LocalNow();
    session->leftPlayerScore = static_cast<float>(left->score);
    session->rightPlayerScore = static_cast<float>(right->score);
    session->overrideLeftPlayerName = overrideLeftPlayerName;
    session->overrideRightPlayerName = overrideRightPlayerName;
    session->leftIsLocal = leftIsLocal;
    SaveSession(*session, true);
}

}  // namespace Fizzmoor::Common
