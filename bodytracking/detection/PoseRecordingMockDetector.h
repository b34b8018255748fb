#pragma once

#include <memory>
#include <string>

#include "bodytracking/detection/CvMockDetector.h"
#include "bodytracking/detection/PoseRecording.h"

namespace Lumo {

// A mock detector that plays a pose recording in a loop, in real time since start-up: each
// engine frame it announces the newest recorded frame that has become due, at most
// maxPoseDetectionFps per second (the pose engine's throttle). A recording that cannot be read
// is logged once and nothing is announced; the game keeps running. Main thread.
class PoseRecordingMockDetector : public CvMockDetector {
public:
    // Read at StartRunning unless `recording` was set directly.
    std::string recordingPath;
    std::shared_ptr<PoseRecording> recording;
    float maxPoseDetectionFps = 30;
    bool loop = true;
    bool isRunning = false;

    void StartRunning() override;
    void StopRunning() override;
    void OnFrame() override;

    // Real time of the playback start, seconds.
    double startTime() const { return startTime_; }

private:
    double startTime_ = 0;
    // Index of the recorded frame announced last, counting across loops; -1 before the first.
    long long lastAnnouncedFrame_ = -1;
    double lastDetectionFrameTime_ = 0;
    double balance_ = 0;
    bool throttleStarted_ = false;
};

}  // namespace Lumo
