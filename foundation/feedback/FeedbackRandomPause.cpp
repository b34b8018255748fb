/*
 * Each play stores a new pause length for FeedbackDuration to report; a negative drawn_ means
 * nothing has been drawn yet.
 */
#include "foundation/feedback/FeedbackRandomPause.h"

#include "engine/base/Random.h"

#include <algorithm>

float FeedbackRandomPause::FeedbackDuration() const {
    return drawn_ >= 0.0f ? drawn_ : std::max(0.0f, minimumDuration);
}

void FeedbackRandomPause::CustomPlayFeedback(const glm::vec3&, float) {
    const float low = std::max(0.0f, minimumDuration);
    const float high = std::max(low, maximumDuration);
    drawn_ = engine::Random::Range(low, high);
}
