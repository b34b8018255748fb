#pragma once

#include <glm/glm.hpp>

#include <deque>
#include <mutex>

namespace engine {

// One primary-pointer change (mouse, or the first finger of a touch screen) from the window, a
// device or a test script. Positions are screen pixels from the bottom-left corner, y up.
struct PointerEvent {
    enum class Type { Move, Down, Up };
    Type type = Type::Move;
    glm::vec2 position{0.0f};
};

// Primary-pointer state of the current frame, kept by Input and applied with the keys at the
// start of each frame. Like keys, a press and release between two frames reads as pressed in one
// frame and released in the next; Down and Up events carry a position too. Feed from any thread,
// read on the main thread.
class Pointer {
public:
    // Thread-safe.
    void Feed(PointerEvent event);
    // Applies fed events; Input::BeginFrame calls it.
    void BeginFrame();

    // Last known position (pixels from the bottom-left).
    glm::vec2 position() const { return position_; }
    // Movement since the previous frame.
    glm::vec2 delta() const { return delta_; }
    bool isPressed() const { return held_; }
    bool wasPressedThisFrame() const { return pressed_; }
    bool wasReleasedThisFrame() const { return released_; }
    // Where the current (or last) press began.
    glm::vec2 pressPosition() const { return pressPosition_; }

    // Static forms reading the current engine's pointer; false / (0, 0) with none.
    static Pointer* Current();
    static glm::vec2 Position() { return Current() ? Current()->position() : glm::vec2(0.0f); }
    static bool Held() { return Current() && Current()->isPressed(); }
    static bool Down() { return Current() && Current()->wasPressedThisFrame(); }
    static bool Up() { return Current() && Current()->wasReleasedThisFrame(); }

private:
    std::mutex mutex_;
    std::deque<PointerEvent> queue_;
    glm::vec2 position_{0.0f};
    glm::vec2 delta_{0.0f};
    glm::vec2 pressPosition_{0.0f};
    bool held_ = false;
    bool pressed_ = false;
    bool released_ = false;
};

}  // namespace engine
