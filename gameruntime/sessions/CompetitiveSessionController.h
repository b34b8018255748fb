#pragma once

#include "engine/core/Ref.h"
#include "gameruntime/ui/ScoreController.h"
#include "gameruntime/sessions/SessionController.h"

#include <string>

namespace Fizzmoor::Common {

// The session controller of scenes with two one-score HUDs. Saves every session as a battle
// session, whatever the saving switch says.
class CompetitiveSessionController : public SessionController {
public:
    static constexpr const char* kLeftMissing = "Left Score Controller is not set";
    static constexpr const char* kRightMissing = "Right Score Controller is not set";

    engine::Ref<ScoreController> leftScoreController;
    engine::Ref<ScoreController> rightScoreController;
    std::string overrideLeftPlayerName;
    std::string overrideRightPlayerName;
    bool leftIsLocal = false;

    // Publishes sessionEnded and logs first; then throws std::logic_error (kLeftMissing /
    // kRightMissing) when a side is missing.
    void EndSession(const std::shared_ptr<Session>& session, bool isEndedCompletely, bool isRestart) override;
};

}  // namespace Fizzmoor::Common
