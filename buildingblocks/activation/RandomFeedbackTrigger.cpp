/*
 * Starts an endless coroutine, unless the list is empty, that picks a feedback, waits, plays it
 * and lets a frame pass.
 */
#include "buildingblocks/activation/RandomFeedbackTrigger.h"

#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"

namespace Fizzmoor::Common {

void RandomFeedbackTrigger::OnStarted() {
    // Counted once; Loop indexes by this number, so the list must not shrink afterwards.
    feedbacksNum = static_cast<int>(feedBacks.size());
    if (feedbacksNum == 0) {
        engine::LogWarning("RandomFeedbackTrigger: no feedbacks on " + gameObject().GetSceneObjectPath());
        return;
    }
    Loop().Forget("RandomFeedbackTrigger");
}

engine::Task<> RandomFeedbackTrigger::Loop() {
    const engine::CancellationToken token = destroyCancellationToken();
    for (;;) {
        const int index = engine::Random::Range(0, feedbacksNum);
        if (randomizeDuration) duration = engine::Random::Range(minDuration, maxDuration);
        co_await engine::Delay(duration, token);
        // The pick was made before the wait, so the player may be gone by now.
        if (engine::FeedbackPlayer* feedback = feedBacks[static_cast<size_t>(index)].get()) feedback->PlayFeedbacks();
        co_await engine::NextFrame(token);
    }
}

}  // namespace Fizzmoor::Common
