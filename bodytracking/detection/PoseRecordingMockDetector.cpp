/*
 * Turns recorded poses into live detections, driven by the engine's real-time clock. StartRunning
 * settles on a playable recording and resets the clock and the throttle; OnFrame then maps the
 * elapsed time to a recorded frame, lets the frame-rate cap decide, and announces a fresh copy.
 * StopRunning only clears the flag, so the loaded recording serves the next start as well.
 */
#include "bodytracking/detection/PoseRecordingMockDetector.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/base/Log.h"
#include "engine/time/Time.h"

namespace Lumo {

void PoseRecordingMockDetector::StartRunning() {
    if (!recording && !recordingPath.empty()) {
        try {
            // A failed load leaves `recording` null, which the check below turns into a run
            // without poses.
            recording = std::make_shared<PoseRecording>(PoseRecording::Load(recordingPath));
        } catch (const std::exception& e) {
            engine::LogError(fmt::format("PoseRecordingMockDetector: cannot play the pose recording: {}", e.what()));
        }
    }
    // Written as a negation so that a NaN duration is refused too; OnFrame divides by it.
    if (!recording || recording->frames.empty() || !(recording->duration > 0)) {
        engine::LogWarning("PoseRecordingMockDetector: no pose frames to play");
        recording.reset();
    } else {
        engine::LogInfo(fmt::format("PoseRecordingMockDetector: playing {} frames of {} players over {:.2f} s",
                                    recording->frames.size(), recording->numOfPlayers, recording->duration));
    }
    isRunning = true;
    startTime_ = static_cast<float>(engine::Time::realtimeSinceStartup());
    lastAnnouncedFrame_ = -1;
    throttleStarted_ = false;
    balance_ = 0;
}

void PoseRecordingMockDetector::StopRunning() {
    isRunning = false;
}

void PoseRecordingMockDetector::OnFrame() {
    if (!isRunning || !recording) return;
    // Frame times are the engine's real time since start-up, as for camera frames.
    const double now = static_cast<float>(engine::Time::realtimeSinceStartup());
    const double elapsed = now - startTime_;
    const double duration = recording->duration;
    // With a duration of 4 s, 9.5 s elapsed gives cycle 2 and t = 1.5.
    const long long cycle = static_cast<long long>(std::floor(elapsed / duration));
    if (!loop && cycle > 0) return;
    const double t = elapsed - static_cast<double>(cycle) * duration;
    const auto& frames = recording->frames;
    // Needs frames in ascending time. For times 0, 0.1 and 0.2 and t = 0.15 it finds the third, so
    // index is 1.
    const auto after = std::upper_bound(frames.begin(), frames.end(), t,
                                        [](double time, const PoseRecording::Frame& frame) { return time < frame.frameTime; });
    if (after == frames.begin()) return;
    const long long index = static_cast<long long>(after - frames.begin()) - 1;
    const long long global = cycle * static_cast<long long>(frames.size()) + index;
    if (global == lastAnnouncedFrame_) return;
    // The detection's running time is the gap since the previous one, as a detector busy with
    // every frame would take; the first has none.
    const double sinceLast = throttleStarted_ ? now - lastDetectionFrameTime_ : 0.0;

    // The pose engine's cap: a surplus or deficit of earlier gaps carries over, at most one period.
    if (maxPoseDetectionFps > 0) {
        const double period = 1.0 / maxPoseDetectionFps;
        if (throttleStarted_) {
            // At 30 per second the period is 0.033: from balance 0, a gap of 0.020 passes and
            // leaves -0.013; a further gap of 0.010 gives -0.037 and is refused. A refusal changes
            // no state, so the gap keeps growing until a frame passes.
            const double value = balance_ + (now - lastDetectionFrameTime_ - period);
            if (value < -period) return;
            balance_ = std::min(period, value);
        } else {
            balance_ = period;
        }
    }
    throttleStarted_ = true;
    lastDetectionFrameTime_ = now;
    lastAnnouncedFrame_ = global;
    std::shared_ptr<PoseDetection> detection = recording->MakeDetection(static_cast<size_t>(index), now);
    detection->runningTimeInSeconds = sinceLast;
    AnnouncePoseDetection(detection);
}

}  // namespace Lumo
