#pragma once

#include "engine/input/KeyCode.h"
#include "engine/input/Pointer.h"

#include <array>
#include <bitset>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

// One key transition from the window, a device or a test script.
struct KeyEvent {
    KeyCode key = KeyCode::None;
    bool down = true;
};

// Key state of the current frame. Events fed from any thread are applied at the start of the
// next frame, so a key pressed and released between two frames still reads as down for one
// frame and up in the next. Read on the main thread.
class Input {
public:
    Input();
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    static Input* Current();

    // Thread-safe.
    void Feed(KeyEvent event);
    // Typed text (UTF-8) from the window or a test script; thread-safe. A frame's text is what
    // arrived before it started, in order.
    void FeedText(std::string utf8);
    // Applies fed key and pointer events; the frame loop calls this at the start of every frame.
    void BeginFrame();

    // The primary pointer (mouse or first touch).
    Pointer& pointer() { return pointer_; }
    const Pointer& pointer() const { return pointer_; }

    bool GetKey(KeyCode key) const { return held_[Index(key)]; }
    bool GetKeyDown(KeyCode key) const { return pressed_[Index(key)]; }
    bool GetKeyUp(KeyCode key) const { return released_[Index(key)]; }
    bool anyKeyDown() const { return pressed_.any(); }
    const std::vector<std::string>& typedText() const { return typed_; }

    // Static forms reading the current engine's input; false with none.
    static bool Key(KeyCode key) { return Current() && Current()->GetKey(key); }
    static bool KeyDown(KeyCode key) { return Current() && Current()->GetKeyDown(key); }
    static bool KeyUp(KeyCode key) { return Current() && Current()->GetKeyUp(key); }

private:
    static size_t Index(KeyCode key) { return static_cast<size_t>(key); }
    static constexpr size_t kKeys = static_cast<size_t>(KeyCode::Count);

    std::mutex mutex_;
    std::deque<KeyEvent> queue_;
    std::vector<std::string> textQueue_;
    std::vector<std::string> typed_;
    std::bitset<kKeys> held_;
    std::bitset<kKeys> pressed_;
    std::bitset<kKeys> released_;
    Pointer pointer_;
};

}  // namespace engine
