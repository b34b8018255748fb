/*
 * Starts and stops the loop sequence with the game state, and on each flip picks one of two
 * feedbacks and tightens the pause between flips. Each override calls its base version first.
 */
#include "minigames/common/FlipFlopDriver.h"

#include "engine/anim/FeedbackPlayer.h"
#include "engine/base/Random.h"
#include "foundation/feedback/FeedbackRandomPause.h"

#include <algorithm>

namespace Fizzmoor::Common {
namespace {

// One second less, but a value already at or below the floor stays as it is.
float Shorten(float seconds, float floor) { return seconds > floor ? std::max(floor, seconds - 1.0f) : seconds; }

}  // namespace

void FlipFlopDriver::GameIsPlaying() {
    GameControlledBehaviour::GameIsPlaying();
    if (engine::FeedbackPlayer* loop = gameLoopFeedback.get()) loop->PlayFeedbacks();
}

void FlipFlopDriver::GameIsEnding() {
    GameControlledBehaviour::GameIsEnding();
    if (engine::FeedbackPlayer* loop = gameLoopFeedback.get()) loop->StopFeedbacks();
}

void FlipFlopDriver::TriggerFlip() {
    engine::FeedbackPlayer* flip = engine::Random::Range(0.0f, 1.0f) <= 0.5f ? flipXFeedback.get() : flipYFeedback.get();
    if (flip) flip->PlayFeedbacks();
    // The pause is a raw pointer into the loop's player, so that player is tested too. Minimum
    // pauses of 4.5 s go 3.5, 2.5, then 2; one set to 1.5 s stays at 1.5.
    if (pause && gameLoopFeedback) {
        pause->minimumDuration = Shorten(pause->minimumDuration, kShortestMinimumPause);
        pause->maximumDuration = Shorten(pause->maximumDuration, kShortestMaximumPause);
    }
}

}  // namespace Fizzmoor::Common
