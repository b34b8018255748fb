#pragma once

#include "engine/anim/AnimationEvent.h"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine {

// Mixed into a component that takes animation events: it registers handlers by function name
// (usually in its constructor), and the animator on the same object calls the one an event names.
class AnimationEventReceiver {
public:
    using Handler = std::function<void(const AnimationEvent& event)>;

    virtual ~AnimationEventReceiver() = default;

    void RegisterAnimationEvent(std::string functionName, Handler handler) {
        animationEventHandlers_[std::move(functionName)] = std::move(handler);
    }
    // True when a handler of that name ran.
    bool ReceiveAnimationEvent(const AnimationEvent& event) {
        auto it = animationEventHandlers_.find(event.functionName);
        if (it == animationEventHandlers_.end()) return false;
        Handler handler = it->second;
        handler(event);
        return true;
    }

private:
    std::unordered_map<std::string, Handler> animationEventHandlers_;
};

}  // namespace engine
