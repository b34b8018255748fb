/*
 * Writes ValueOnPlay into the target step's active flag when played, and lists the parent's steps
 * as possible targets.
 */
#include "foundation/feedback/FeedbackSetActive.h"

void FeedbackSetActive::CustomPlayFeedback(const glm::vec3&, float) {
    if (!active) return;
    Turn(ValueOnPlay);
}

void FeedbackSetActive::Turn(bool status) {
    if (Target) Target->active = status;
}

bool FeedbackSetActive::CheckTargetIsSet() const { return static_cast<bool>(Parent); }

std::vector<std::pair<std::string, engine::Feedback*>> FeedbackSetActive::GetFeedbacks() const {
    std::vector<std::pair<std::string, engine::Feedback*>> choices;
    engine::FeedbackPlayer* parent = Parent.get();
    if (!parent) {
        choices.emplace_back("None", nullptr);
        return choices;
    }
    // These are plain pointers into the player's steps, valid only as long as the player keeps
    // those steps.
    for (const auto& step : parent->feedbacks()) choices.emplace_back(step->label, step.get());
    return choices;
}
