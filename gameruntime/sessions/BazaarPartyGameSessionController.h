#pragma once

#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "gameruntime/scores/BazaarPartyScoreController.h"
#include "gameruntime/sessions/EndGameCountDown.h"
#include "gameruntime/sessions/SessionController.h"

#include <memory>
#include <string>

namespace Fizzmoor::Common {

// The session controller of two-player mini-games: owns the two sides' score controllers, relays
// their changes as scoreChanged, ends the session (scores locked, result shown) and saves it as a
// battle session while session saving is on.
class BazaarPartyGameSessionController : public SessionController {
public:
    static constexpr const char* kLeftMissing = "Left Score Controller is not set";
    static constexpr const char* kRightMissing = "Right Score Controller is not set";

    engine::Ref<BazaarPartyScoreController> leftScoreController;
    engine::Ref<BazaarPartyScoreController> rightScoreController;
    std::string overrideLeftPlayerName;
    std::string overrideRightPlayerName;
    // Raised whenever either side's scoreUpdated fires.
    engine::Event<> scoreChanged;
    engine::Ref<EndGameCountDown> endGameCountDown;
    engine::Event<> onGameIsEnded;

    // leftScoreController for 0, rightScoreController for any other index.
    BazaarPartyScoreController* GetScoreController(int playerIndex) const;
    // Shows the end-game countdown's object when one is set.
    void ShowCountdown();
    // onGameIsEnded, both sides locked, the countdown's result clip with the two scores.
    void TriggerEndGame();

    // Throws std::logic_error (kLeftMissing / kRightMissing) before anything else when a side is
    // missing. Saving a failed start is logged, never thrown.
    void EndSession(const std::shared_ptr<Session>& session, bool isEndedCompletely, bool isRestart) override;

    void OnCreated() override;
    void OnDestroyed() override;

private:
    engine::EventHandle leftHandle_ = 0;
    engine::EventHandle rightHandle_ = 0;
    engine::Ref<BazaarPartyScoreController> leftListened_;
    engine::Ref<BazaarPartyScoreController> rightListened_;
};

}  // namespace Fizzmoor::Common
