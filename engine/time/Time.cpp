/*
 * Answers time queries from the state of the current frame loop, looked up afresh on each call.
 * Without a loop, reads fall back to a constant default state and the setters do nothing.
 */
#include "engine/time/Time.h"

#include "engine/time/FrameLoop.h"

namespace engine {
namespace {
const TimeState kIdle{};
const TimeState& S() {
    FrameLoop* loop = FrameLoop::Current();
    return loop ? loop->state() : kIdle;
}
}  // namespace

// Here and in deltaTime the flag set by the loop around each fixed pass picks the clock, so the
// same call gives different values in FixedStep and Update.
double Time::time() { return S().inFixedTimeStep ? S().fixedTime : S().time; }
float Time::deltaTime() { return S().inFixedTimeStep ? S().fixedDeltaTime : S().deltaTime; }
double Time::unscaledTime() { return S().unscaledTime; }
float Time::unscaledDeltaTime() { return S().unscaledDeltaTime; }
double Time::realtimeSinceStartup() {
    FrameLoop* loop = FrameLoop::Current();
    return loop ? loop->RealNow() : 0.0;
}
double Time::fixedTime() { return S().fixedTime; }
float Time::fixedDeltaTime() { return S().fixedDeltaTime; }
void Time::SetFixedDeltaTime(float seconds) {
    // Zero or negative steps are ignored, keeping the old value, while SetTimeScale turns a
    // negative scale into 0.
    if (FrameLoop* loop = FrameLoop::Current(); loop && seconds > 0.0f) loop->state().fixedDeltaTime = seconds;
}
int64_t Time::frameCount() { return S().frameCount; }
float Time::timeScale() { return S().timeScale; }
void Time::SetTimeScale(float scale) {
    if (FrameLoop* loop = FrameLoop::Current()) loop->state().timeScale = scale < 0.0f ? 0.0f : scale;
}
float Time::smoothDeltaTime() { return S().smoothDeltaTime; }
float Time::maximumDeltaTime() { return S().maximumDeltaTime; }
bool Time::inFixedTimeStep() { return S().inFixedTimeStep; }

}  // namespace engine
