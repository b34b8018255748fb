/*
 * Keeps one process-wide frame rate target; 0 or less is stored as -1, which becomes 60 only when
 * a frame time is computed.
 */
#include "engine/time/Application.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<int> gTargetFrameRate{-1};
}

int Application::targetFrameRate() { return gTargetFrameRate.load(); }

void Application::SetTargetFrameRate(int framesPerSecond) { gTargetFrameRate = framesPerSecond > 0 ? framesPerSecond : -1; }

double Application::TargetFrameSeconds() {
    const int rate = gTargetFrameRate.load();
    return 1.0 / (rate > 0 ? rate : kDefaultFrameRate);
}

}  // namespace engine
