#pragma once

#include "engine/anim/FeedbackPlayer.h"
#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <vector>

namespace Fizzmoor::Common {

// Plays a randomly chosen feedback after each wait, for as long as it lives: the wait is
// `duration`, or with randomizeDuration a draw in [minDuration, maxDuration] (kept in duration),
// in scaled time; one frame passes between rounds.
class RandomFeedbackTrigger : public engine::Component {
public:
    bool randomizeDuration = false;
    float duration = 1.0f;
    float minDuration = 1.0f;
    float maxDuration = 1.0f;
    std::vector<engine::Ref<engine::FeedbackPlayer>> feedBacks;
    int feedbacksNum = 0;

    void OnStarted() override;

private:
    engine::Task<> Loop();
};

}  // namespace Fizzmoor::Common
