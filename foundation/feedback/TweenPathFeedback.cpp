/*
 * Passes its path to TweenAnimationFeedback::Drive, converting the mode by number, so both enums
 * must keep matching values.
 */
#include "foundation/feedback/TweenPathFeedback.h"

#include "foundation/feedback/TweenAnimationFeedback.h"

void TweenPathFeedback::CustomPlayFeedback(const glm::vec3&, float) {
    if (engine::TweenPath* path = targetTweenPath.get()) {
        TweenAnimationFeedback::Drive(*path, static_cast<TweenAnimationFeedback::Modes>(static_cast<int>(Mode)));
    }
}
