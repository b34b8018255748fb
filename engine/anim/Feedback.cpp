/*
 * Wraps a step's hooks: the owner is stored before setup, and inactive steps ignore Play.
 */
#include "engine/anim/Feedback.h"

namespace engine {

void Feedback::Initialization(GameObject& owner) {
    owner_ = &owner;
    CustomInitialization(owner);
}

void Feedback::Play(const glm::vec3& position, float intensity) {
    if (!active) return;
    CustomPlayFeedback(position, intensity);
}

}  // namespace engine
