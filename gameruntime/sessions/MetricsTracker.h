#pragma once

#include "bodytracking/records/PoseDetection.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "foundation/analytics/GamePlayMetrics.h"
#include "foundation/devtools/PerfStats.h"

#include <cstdint>
#include <memory>

namespace Lumo {
class CvDetectionManager;
}

namespace Fizzmoor::Common {

// Measures a play for "game_play_stats": the rendering rate (from the scene's frame-rate readout)
// with its extremes and the memory use every frame while tracking, and from every pose detection
// of the scene's body tracking the process-frame size and the detection rate, one sample per
// `detectionInterval` seconds of summed detection time. Also kept: the mean pose-to-frame time of
// the last sample and the frames that took longer than two 60 Hz refreshes. Extremes are never
// reset: they span every tracked play of the component's life. Main thread.
class MetricsTracker : public engine::Component, public GamePlayMetrics {
public:
    // A frame longer than this counts as dropped.
    static constexpr float kDroppedFrameSeconds = 2.0f / 60.0f;
    // Memory is read at most this often (a read costs a file read).
    static constexpr double kMemoryReadSeconds = 1.0;

    // The frame-rate readout; without it the rendering rate stays unmeasured.
    engine::Ref<PerfStats> renderingFPS;
    engine::Ref<Lumo::CvDetectionManager> detectionManager;
    // Seconds of summed detection time per detection-rate sample.
    float detectionInterval = 5.0f;
    float detectionIntervalFrameCount = 0.0f;
    float elapsedTime = 0.0f;
    bool isTracking = false;
    // Periodic log lines of the measures, every logInterval seconds from one interval after start.
    bool showLog = false;
    int32_t logInterval = 5;
    // Mean detection running time of the last rate sample, milliseconds.
    float averagePoseToFrameMs = 0.0f;
    // Tracked frames over kDroppedFrameSeconds.
    int32_t droppedFrames = 0;

    MetricsTracker();

    void StartTracking() { isTracking = true; }
    void StopTracking() { isTracking = false; }
    // Every detection, tracked or not; a missing one is ignored.
    void HandlePoseResult(const std::shared_ptr<Lumo::PoseDetection>& detection);

    void OnStarted() override;
    void OnFrame() override;
    void OnDestroyed() override;

private:
    void ReadMemory();
    static constexpr const char* kLogInvoke = "LogMetrics";
    void LogMetrics();

    engine::Ref<Lumo::CvDetectionManager> subscribed_;
    engine::EventHandle poseHandle_ = 0;
    double nextMemoryRead_ = 0.0;
};

}  // namespace Fizzmoor::Common
