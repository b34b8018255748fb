#include "engine/input/Pointer.h"

#include "engine/input/Input.h"

namespace engine {

Pointer* Pointer::Current() { return Input::Current() ? &Input::Current()->pointer() : nullptr; }

void Pointer::Feed(PointerEvent event) {
    std::lock_guard lock(mutex_);
    queue_.push_back(event);
}

void Pointer::BeginFrame() {
    pressed_ = false;
    released_ = false;
    const glm::vec2 before = position_;
    std::deque<PointerEvent> events;
    {
        std::lock_guard lock(mutex_);
        events.swap(queue_);
    }
    // Events after a release that follows a press in this frame wait for the next frame, so the
    // press is seen for a whole frame.
    size_t i = 0;
    for (; i < events.size(); ++i) {
        const PointerEvent& event = events[i];
        if (event.type == PointerEvent::Type::Up && pressed_) break;
        position_ = event.position;
        if (event.type == PointerEvent::Type::Down && !held_) {
            held_ = true;
            pressed_ = true;
            pressPosition_ = event.position;
        } else if (event.type == PointerEvent::Type::Up && held_) {
            held_ = false;
            released_ = true;
        }
    }
    if (i < events.size()) {
        std::lock_guard lock(mutex_);
        queue_.insert(queue_.begin(), events.begin() + static_cast<std::ptrdiff_t>(i), events.end());
    }
    delta_ = position_ - before;
}

}  // namespace engine
