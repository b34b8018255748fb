/*
 * Turns key events and text fed from any thread into state that stays fixed for a frame. Feeding
 * only queues under the mutex; BeginFrame swaps the queues out and applies them without holding
 * it. The most recently constructed Input serves the static reads.
 */
#include "engine/input/Input.h"

namespace engine {
namespace {
Input* gCurrent = nullptr;
}

Input::Input() { gCurrent = this; }
Input::~Input() {
    // Destroying an older instance must not detach a newer one that has taken its place.
    if (gCurrent == this) gCurrent = nullptr;
}

Input* Input::Current() { return gCurrent; }

void Input::Feed(KeyEvent event) {
    // The key later indexes fixed-size bitsets, so values outside the range are dropped here.
    if (event.key == KeyCode::None || event.key >= KeyCode::Count) return;
    std::lock_guard lock(mutex_);
    queue_.push_back(event);
}

void Input::FeedText(std::string utf8) {
    if (utf8.empty()) return;
    std::lock_guard lock(mutex_);
    textQueue_.push_back(std::move(utf8));
}

void Input::BeginFrame() {
    pointer_.BeginFrame();
    pressed_.reset();
    released_.reset();
    typed_.clear();
    std::deque<KeyEvent> events;
    {
        std::lock_guard lock(mutex_);
        events.swap(queue_);
        typed_.swap(textQueue_);
    }
    // A key that goes down and up within one frame is seen down now and up next frame.
    std::bitset<kKeys> deferredUp;
    for (const KeyEvent& event : events) {
        size_t i = Index(event.key);
        if (event.down) {
            // A repeated down while the key is held is not a new press.
            if (!held_[i]) pressed_[i] = true;
            held_[i] = true;
            deferredUp[i] = false;
        } else if (pressed_[i]) {
            deferredUp[i] = true;
        } else if (held_[i]) {
            held_[i] = false;
            released_[i] = true;
        }
    }
    if (deferredUp.any()) {
        std::lock_guard lock(mutex_);
        for (size_t i = 0; i < kKeys; ++i) {
            // Goes to the front so that the release is applied before a new press fed in the
            // meantime.
            if (deferredUp[i]) queue_.push_front(KeyEvent{static_cast<KeyCode>(i), false});
        }
    }
}

}  // namespace engine
