/*
 * Hands the owner to its receiver at initialisation, then sets a freshly drawn level on each
 * active play.
 */
#include "foundation/feedback/FeedbackAssignRandom.h"

#include "engine/base/Random.h"

void FeedbackAssignRandom::CustomInitialization(engine::GameObject& owner) {
    if (Target) Target->Initialization(owner);
}

void FeedbackAssignRandom::CustomPlayFeedback(const glm::vec3&, float) {
    if (!active || !Target) return;
    Target->SetLevel(engine::Random::Range(0.0f, 1.0f));
}
