/*
 * Counts frames per wall-clock second and logs a second's total when the first frame of a
 * different second arrives.
 */
#include "bodytracking/detection/FpsMonitor.h"

#include <chrono>

#include <fmt/format.h>

#include "engine/base/Log.h"

namespace Lumo {

void FpsMonitor::OnFrame() {
    using namespace std::chrono;
    const auto seconds = duration_cast<std::chrono::seconds>(system_clock::now().time_since_epoch()).count();
    CountFrame(static_cast<std::int32_t>(seconds % 60));
}

void FpsMonitor::CountFrame(std::int32_t second) {
    if (second == curSecond) {
        ++frameCount;
        return;
    }
    curSecond = second;
    if (frameCount > 0) engine::LogInfo(fmt::format("FPS: {0}", frameCount));
    // The frame that reveals the new second already belongs to it.
    frameCount = 1;
}

}  // namespace Lumo
