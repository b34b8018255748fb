/*
 * Adds the frame's time only while running and not paused.
 */
#include "foundation/util/SessionTimer.h"

#include "engine/time/Time.h"

void SessionTimer::OnFrame() {
    if (isRunning && shouldCountTime) timeElapsed += engine::Time::deltaTime();
}
