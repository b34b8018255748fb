#pragma once

#include "engine/anim/Feedback.h"
#include "engine/anim/FeedbackPlayer.h"
#include "engine/core/Ref.h"

#include <string>
#include <utility>
#include <vector>

// A feedback step that switches another step of the same sequence on or off when it plays, so a
// sequence can enable or disable one of its own later steps. Takes no time.
class FeedbackSetActive : public engine::Feedback {
public:
    engine::Ref<engine::FeedbackPlayer> Parent;
    engine::Feedback* Target = nullptr;  // a step of Parent
    bool ValueOnPlay = false;

    float FeedbackDuration() const override { return 0.0f; }

    virtual void Turn(bool status);
    bool CheckTargetIsSet() const;
    // The choices for Target: every step of Parent in order with its label; one "None" entry
    // (no step) without a parent.
    std::vector<std::pair<std::string, engine::Feedback*>> GetFeedbacks() const;

protected:
    void CustomPlayFeedback(const glm::vec3& position, float intensity) override;
};
