#pragma once

#include "engine/anim/Feedback.h"
#include "engine/anim/PropertyReceiver.h"

#include <memory>

// A feedback step that feeds a random level (uniform in 0..1) into a property receiver. Takes no
// time; without a receiver it does nothing.
class FeedbackAssignRandom : public engine::Feedback {
public:
    std::shared_ptr<engine::PropertyReceiver> Target;

    float FeedbackDuration() const override { return 0.0f; }

protected:
    void CustomInitialization(engine::GameObject& owner) override;
    void CustomPlayFeedback(const glm::vec3& position, float intensity) override;
};
