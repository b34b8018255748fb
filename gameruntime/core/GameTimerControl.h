#pragma once

namespace Fizzmoor::Common {

// What a game core needs of the scene's on-screen game timer (the object tagged "Timer"): a game
// that ends stops its timer. The timer component implements it. Main thread.
class GameTimerControl {
public:
    static constexpr const char* kTag = "Timer";

    virtual ~GameTimerControl() = default;
    virtual bool isTimerEnded() const = 0;
    // Moves the timer to its ended state; its count stays where it is.
    virtual void EndTimer() = 0;
};

}  // namespace Fizzmoor::Common
