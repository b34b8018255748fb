#pragma once

#include <glm/glm.hpp>

#include <string>

namespace engine {

class FeedbackPlayer;
class GameObject;

// One step of a feedback sequence (a hit flash, a sound, a shake ...), owned by a FeedbackPlayer.
// The player initialises every step once before its first play, then, each time the sequence
// reaches an active step, plays it and waits FeedbackDuration() seconds of scaled time before the
// next. Steps run on the main thread inside the player's frame hook or inside PlayFeedbacks; they
// may switch other steps of the same player on or off (a step switched off before the sequence
// reaches it is skipped).
class Feedback {
public:
    virtual ~Feedback() = default;

    // Whether the sequence plays this step.
    bool active = true;
    // Shown in choice lists and logs.
    std::string label;

    // Seconds the sequence waits after playing this step; the kit's default is 0.
    virtual float FeedbackDuration() const { return 0.0f; }

    // Called by the player: stores the owner, then runs CustomInitialization.
    void Initialization(GameObject& owner);
    // Called by the player when the sequence reaches this step: plays it when active.
    void Play(const glm::vec3& position, float intensity);

    // The object of the player that owns this step; null before initialisation.
    GameObject* owner() const { return owner_; }
    bool initialized() const { return owner_ != nullptr; }

protected:
    virtual void CustomInitialization(GameObject& owner) { (void)owner; }
    virtual void CustomPlayFeedback(const glm::vec3& position, float intensity) = 0;

private:
    GameObject* owner_ = nullptr;
};

}  // namespace engine
