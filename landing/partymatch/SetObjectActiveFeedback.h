#pragma once

#include "engine/anim/Feedback.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace Fizzmoor::Common {

// Scene content: a feedback step that shows or hides one object when it plays.
class SetObjectActiveFeedback : public engine::Feedback {
public:
    SetObjectActiveFeedback(engine::GameObject* target, bool active) : target_(target), value_(active) {}

protected:
    void CustomPlayFeedback(const glm::vec3&, float) override {
        if (target_) target_->SetActive(value_);
    }

private:
    engine::GameObject* target_;
    bool value_;
};

}  // namespace Fizzmoor::Common
