/*
 * Walks the step list with a cursor, pausing whenever a step asks for time. PlayFeedbacks resets
 * the cursor and wait, then calls Advance; OnFrame counts the wait down and lets Advance resume.
 * Starting and stopping both change run_, which tells a walk in progress that it has been
 * replaced.
 */
#include "engine/anim/FeedbackPlayer.h"

#include "engine/core/Transform.h"
#include "engine/time/Time.h"

namespace engine {

Feedback* FeedbackPlayer::GetFeedback(int index) const {
    if (index < 0 || index >= static_cast<int>(feedbacks_.size())) return nullptr;
    return feedbacks_[static_cast<size_t>(index)].get();
}

void FeedbackPlayer::Initialization() {
    for (const auto& step : feedbacks_) {
        if (!step->initialized()) step->Initialization(gameObject());
    }
}

void FeedbackPlayer::OnStarted() { Initialization(); }

void FeedbackPlayer::PlayFeedbacks() { PlayFeedbacks(transform().position(), 1.0f); }

void FeedbackPlayer::PlayFeedbacks(const glm::vec3& position, float intensity) {
    Initialization();
    position_ = position;
    intensity_ = intensity;
    cursor_ = 0;
    wait_ = 0.0f;
    playing_ = true;
    ++run_;
    onPlay.Invoke();
    Advance();
}

void FeedbackPlayer::StopFeedbacks() {
    playing_ = false;
    // Advance does not test playing_ in its loop, so this change is what ends the walk when a step
    // calls stop.
    ++run_;
}

void FeedbackPlayer::OnFrame() {
    if (!playing_) return;
    wait_ -= Time::deltaTime();
    if (wait_ > 0.0f) return;
    Advance();
}

void FeedbackPlayer::Advance() {
    const unsigned run = run_;
    while (cursor_ < feedbacks_.size()) {
        // The cursor moves on before the step plays, so resuming after a wait starts at the next
        // step.
        Feedback& step = *feedbacks_[cursor_++];
        if (!step.active) continue;
        if (!step.initialized()) step.Initialization(gameObject());
        step.Play(position_, intensity_);
        if (run != run_) return;  // the step restarted or stopped the sequence
        const float duration = step.FeedbackDuration();
        if (duration > 0.0f) {
            wait_ = duration;
            return;
        }
    }
    // Cleared before the event, so a listener that starts the sequence again keeps its new state.
    playing_ = false;
    onComplete.Invoke();
}

}  // namespace engine
