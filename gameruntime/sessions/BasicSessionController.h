#pragma once

#include "engine/core/Ref.h"
#include "gameruntime/ui/ScoreController.h"
#include "gameruntime/sessions/SessionController.h"

namespace Fizzmoor::Common {

// The session controller of one-score scenes. Saves every session, whatever the saving switch says.
class BasicSessionController : public SessionController {
public:
    // Unset: the ScoreController of the scene object tagged "ScoreController".
    engine::Ref<ScoreController> scoreController;

    // A session whose rules stored a non-zero score keeps it; else it takes the HUD's score (0 without one).
    void EndSession(const std::shared_ptr<Session>& session, bool isEndedCompletely, bool isRestart) override;
};

}  // namespace Fizzmoor::Common
