#pragma once

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

#include <functional>

namespace Fizzmoor::Common {

// The introduction of the landing's task button, played each time its object is switched on: the
// bubble pops in, stays a moment and `onComplete` runs at the end (there are no animation assets).
// Main thread.
class TaskIntroAnimation : public engine::Component {
public:
    static constexpr float kPopSeconds = 0.35f;
    static constexpr float kSeconds = 2.4f;

    // What pops in; none: this object.
    engine::Ref<engine::GameObject> bubble;
    std::function<void()> onComplete;

    void OnActivated() override;

private:
    engine::Task<void> Play();

    int run_ = 0;
};

}  // namespace Fizzmoor::Common
