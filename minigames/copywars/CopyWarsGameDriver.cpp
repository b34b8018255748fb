/*
 * Runs the rounds on events and one timer, without a per-frame update. Each score from a detector
 * is stored and leads to CalculateTick, which moves the slider and may award a tick; the timer's
 * TimeoutRound turns the ticks into points. gameState guards the way through: scores and the
 * time-out count only in Matching, and StartNextRound works only in Waiting.
 */
#include "minigames/copywars/CopyWarsGameDriver.h"

#include "buildingblocks/posecompare/ContinuousPoseMatchDetector.h"
#include "engine/base/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/time/Time.h"
#include "engine/ui/Slider.h"
#include "gameruntime/sessions/PointsScoreController.h"

#include <fmt/format.h>

namespace Fizzmoor::CopyWars {

// Invoke and CancelInvoke refer to the time-out by name, so the name is registered before a round
// can schedule it.
CopyWarsGameDriver::CopyWarsGameDriver() { RegisterInvokable(kTimeoutRound, [this] { TimeoutRound(); }); }

void CopyWarsGameDriver::OnStarted() {
    if (auto* detector = player1PoseMatchDetector.get()) {
        // The callback holds a Ref instead of a bare this, so a score that arrives after the
        // driver is gone finds null and is dropped.
        player1Handle_ = detector->comparisonScore.Add([self = engine::Ref<CopyWarsGameDriver>(this)](int32_t score) {
            if (CopyWarsGameDriver* driver = self.get()) driver->OnPlayer1ScoreEmitted(score);
        });
    } else {
        engine::LogError("CopyWarsGameDriver: no pose-match detector for player 1");
    }
    if (auto* detector = player2PoseMatchDetector.get()) {
        player2Handle_ = detector->comparisonScore.Add([self = engine::Ref<CopyWarsGameDriver>(this)](int32_t score) {
            if (CopyWarsGameDriver* driver = self.get()) driver->OnPlayer2ScoreEmitted(score);
        });
    } else {
        engine::LogError("CopyWarsGameDriver: no pose-match detector for player 2");
    }
    SetupHintsForNextRound();
}

void CopyWarsGameDriver::OnDestroyed() {
    // A handle of 0 means nothing was subscribed. The detector is looked up again because it may
    // have been destroyed first.
    if (auto* detector = player1PoseMatchDetector.get(); detector && player1Handle_ != 0) detector->comparisonScore.Remove(player1Handle_);
    if (auto* detector = player2PoseMatchDetector.get(); detector && player2Handle_ != 0) detector->comparisonScore.Remove(player2Handle_);
    player1Handle_ = player2Handle_ = 0;
}

void CopyWarsGameDriver::GenerateOrderedPoses() { orderedPoses = Fizzmoor::Common::Level::GenerateOrderedPoses(levels); }

void CopyWarsGameDriver::SetupHintsForNextRound() {
    // An empty queue is refilled from the levels, so play goes round without end. If it is still
    // empty, the function returns before touching the state or the timer.
    if (orderedPoses.empty()) GenerateOrderedPoses();
    if (orderedPoses.empty()) {
        engine::LogError("CopyWarsGameDriver: the levels hold no round; no round can begin");
        return;
    }
    currentConfig = orderedPoses.front();
    orderedPoses.pop_front();
    if (engine::SpriteRenderer* hint = hintRenderer.get()) hint->sprite = currentConfig->spriteHint;
    if (auto* detector = player1PoseMatchDetector.get()) detector->SetStage(currentConfig);
    if (auto* detector = player2PoseMatchDetector.get()) detector->SetStage(currentConfig);
    gameState = GameState::Matching;
    onHintUpdated.Invoke();
    // Leaves a single time-out pending; an older one would cut the new round short.
    CancelInvoke(kTimeoutRound);
    Invoke(kTimeoutRound, maxTimePerRound);
}

void CopyWarsGameDriver::OnPlayer1ScoreEmitted(int score) {
    if (gameState != GameState::Matching) return;
    lastPlayer1Score = score;
    CalculateTick();
}

void CopyWarsGameDriver::OnPlayer2ScoreEmitted(int score) {
    if (gameState != GameState::Matching) return;
    lastPlayer2Score = score;
    CalculateTick();
}

void CopyWarsGameDriver::SetSlider(float value) {
    if (engine::ui::Slider* slider = sliderIndicator.get()) slider->SetValue(value);
}

void CopyWarsGameDriver::CalculateTick() {
    const int p1 = lastPlayer1Score;
    const int p2 = lastPlayer2Score;
    // Both at 0: the slider stays even.
    SetSlider(p1 + p2 > 0 ? static_cast<float>(p1) / static_cast<float>(p1 + p2) : 0.5f);
    const double now = engine::Time::time();
    // Ticks have no timer of their own: one falls on the first score later than the interval.
    // After a tick at 10.0 s with an interval of 0.5, a score at 10.5 gives none, but one at 10.6
    // does. The starting value of minus infinity lets the first score tick at once.
    if (!(now > lastComparisonTime + comparisonTimeInterval)) return;
    if (p1 > p2) {
        ++player1TickWins;
        onPlayer1WonTick.Invoke();
    } else {
        ++player2TickWins;
        onPlayer2WonTick.Invoke();
    }
    lastComparisonTime = now;
}

void CopyWarsGameDriver::TimeoutRound() {
    if (gameState != GameState::Matching) return;
    if (auto* detector = player1PoseMatchDetector.get()) detector->SetStage(nullptr);
    if (auto* detector = player2PoseMatchDetector.get()) detector->SetStage(nullptr);
    // From here on the score handlers ignore what the detectors still send.
    gameState = GameState::Waiting;
    onRoundTimeout.Invoke();
    auto point = [this](size_t player) {
        if (player < playerScoreControllers.size()) {
            if (Fizzmoor::Common::PointsScoreController* controller = playerScoreControllers[player].get()) {
                controller->UpdatePointsByDelta(1);
                return;
            }
        }
        engine::LogError(fmt::format("CopyWarsGameDriver: no points controller for player {}", player + 1));
    };
    if (player1TickWins > player2TickWins) {
        // The point is added before the event, so listeners already see the new total.
        point(0);
        player1WonRound.Invoke();
    } else if (player2TickWins > player1TickWins) {
        point(1);
        player2WonRound.Invoke();
    } else {
        // Equal ticks, including 0 - 0, give both players a point, but neither round-won event is
        // sent.
        point(0);
        point(1);
    }
    engine::LogInfo(fmt::format("CopyWarsGameDriver: round over, ticks {} - {}", player1TickWins, player2TickWins));
}

void CopyWarsGameDriver::StartNextRound() {
    if (gameState != GameState::Waiting) return;
    // Cleared because a tick compares the latest scores of both players: the first score of the
    // new round would otherwise meet the other player's score from the last one.
    lastPlayer1Score = lastPlayer2Score = 0;
    player1TickWins = player2TickWins = 0;
    SetSlider(0.5f);
    SetupHintsForNextRound();
}

}  // namespace Fizzmoor::CopyWars
