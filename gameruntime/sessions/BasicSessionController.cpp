/*
 * Ends a session by stamping its end time, filling in a score if it has none, and saving it.
 */
#include "gameruntime/sessions/BasicSessionController.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"

#include <fmt/format.h>

namespace Fizzmoor::Common {

void BasicSessionController::EndSession(const std::shared_ptr<Session>& session, bool isEndedCompletely,
                                        bool isRestart) {
    // Runs before the null check, so the base class is told of the end even without a session.
    SessionController::EndSession(session, isEndedCompletely, isRestart);
    if (!session) return;
    engine::LogInfo(fmt::format("BasicSessionController: end session, game Id = {}, local Id = {}",
                                GameIdMethods::Name(session->gameId), session->localId));
    session->endTime = LocalNow();
    // Zero stands for "no score stored", so rules that really stored 0 also get the HUD's score.
    if (session->score == 0.0f) {
        ScoreController* hud = scoreController.get();
        if (!hud) {
            // The scene is searched by tag only when no controller was assigned; without either,
            // the score stays 0.
            if (engine::GameObject* tagged = engine::GameObject::FindWithTag(ScoreController::kTag)) {
                hud = tagged->GetComponent<ScoreController>();
            }
        }
        if (!hud) engine::LogWarning("BasicSessionController: the scene has no score HUD; the session keeps a score of 0");
        session->score = hud ? static_cast<float>(hud->score) : 0.0f;
    }
    SaveSession(*session, false);
}

}  // namespace Fizzmoor::Common
