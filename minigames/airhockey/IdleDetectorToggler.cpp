/*
 * Compares the two scores of a session and switches one detector object per side to match. The
 * comparison runs once at start and again whenever the public update method is called; no score is
 * remembered between calls.
 */
#include "minigames/airhockey/IdleDetectorToggler.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "gameruntime/scores/BazaarPartyScoreController.h"
#include "gameruntime/sessions/BazaarPartyGameSessionController.h"

#include <fmt/format.h>

namespace Fizzmoor::AirHockey {

void IdleDetectorToggler::OnStarted() { UpdateIdleDetectorState(); }

void IdleDetectorToggler::UpdateIdleDetectorState() {
    const Fizzmoor::Common::BazaarPartyGameSessionController* session = sessionController.get();
    if (!session || idleSideDetector.size() < 2) {
        engine::LogError(fmt::format("IdleDetectorToggler: needs a session and two detectors on {}",
                                     gameObject().GetSceneObjectPath()));
        return;
    }
    // A missing score controller counts as 0. Both comparisons are strict, so 3 to 2 activates
    // only the first detector and 2 to 2 neither.
    const int left = session->leftScoreController ? session->leftScoreController->score() : 0;
    const int right = session->rightScoreController ? session->rightScoreController->score() : 0;
    if (engine::GameObject* first = idleSideDetector[0].get()) first->SetActive(left > right);
    if (engine::GameObject* second = idleSideDetector[1].get()) second->SetActive(right > left);
}

}  // namespace Fizzmoor::AirHockey
