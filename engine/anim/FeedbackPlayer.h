#pragma once

#include "engine/anim/Feedback.h"
#include "engine/core/Component.h"
#include "engine/reactive/Event.h"

#include <glm/glm.hpp>

#include <memory>
#include <vector>

namespace engine {

// A feedback sequence: an ordered list of steps played one after another when triggered. Steps
// with a duration of 0 play in the same frame as the step before them; a step with a duration
// holds the sequence that many seconds of scaled time (advanced in OnFrame). Triggering again
// while playing restarts the sequence from its first step. Main thread.
class FeedbackPlayer : public Component {
public:
    // Raised when a sequence starts and when it has played its last step.
    Event<> onPlay;
    Event<> onComplete;

    // Appends a step; returns it for setting up. A step added after the player's initialisation
    // is initialised when the sequence first reaches it.
    template <class T, class... Args>
    T& AddFeedback(Args&&... args) {
        auto step = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *step;
        feedbacks_.push_back(std::move(step));
        return ref;
    }
    // The steps in order.
    const std::vector<std::unique_ptr<Feedback>>& feedbacks() const { return feedbacks_; }
    // The step at `index`, null when out of range.
    Feedback* GetFeedback(int index) const;

    // Initialises every step not yet initialised; done at start and at each play.
    void Initialization();
    // At the player's position, full intensity.
    void PlayFeedbacks();
    void PlayFeedbacks(const glm::vec3& position, float intensity);
    // Ends a running sequence where it is; later steps do not play.
    void StopFeedbacks();
    bool isPlaying() const { return playing_; }

    void OnStarted() override;
    void OnFrame() override;

private:
    // Plays steps from the cursor until one needs waiting or the list ends.
    void Advance();

    std::vector<std::unique_ptr<Feedback>> feedbacks_;
    bool playing_ = false;
    size_t cursor_ = 0;
    float wait_ = 0.0f;
    glm::vec3 position_{0.0f};
    float intensity_ = 1.0f;
    unsigned run_ = 0;  // bumped per start, so a restart from inside a step ends the old walk
};

}  // namespace engine
