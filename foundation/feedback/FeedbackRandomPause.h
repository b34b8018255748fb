#pragma once

#include "engine/anim/Feedback.h"

// A feedback step that holds the sequence for a random time, drawn uniformly from
// [minimumDuration, maximumDuration] each time it plays (a maximum below the minimum gives the
// minimum). Plays nothing else.
class FeedbackRandomPause : public engine::Feedback {
public:
    float minimumDuration = 1.0f;
    float maximumDuration = 1.0f;

    // The time drawn at the last play; before any play, the minimum.
    float FeedbackDuration() const override;

protected:
    void CustomPlayFeedback(const glm::vec3& position, float intensity) override;

private:
    float drawn_ = -1.0f;
};
