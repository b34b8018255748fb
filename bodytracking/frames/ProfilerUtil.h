#pragma once

#include "bodytracking/frames/Profile.h"
#include "engine/base/ProfilerMarker.h"

#include <atomic>
#include <string>

namespace Lumo {

// Process-wide latency profiles of the body-tracking pipeline.
class ProfilerUtil {
public:
    // One camera frame is measured at a time, from its arrival ("Camera2Pose") to the end of its
    // pose processing: the camera start sets Idle, the hand-off Received, the pose job Processing
    // then ProcessEnd, the main thread back to Idle.
    enum class FrameState { Idle = 0, Received = 1, Processing = 2, ProcessEnd = 3 };

    static constexpr const char* kCamera2Pose = "Camera2Pose";

    // Written by the main thread and the pose worker.
    static std::atomic<FrameState> state;

    // The engine profiler's marker of that name, made on first request and kept for the process.
    // Any thread.
    static engine::ProfilerMarker& GetMarker(const std::string& name);
    // The profile of that name, made on first request and kept for the process. Any thread.
    static Profile& GetProfile(const std::string& name);
};

}  // namespace Lumo
