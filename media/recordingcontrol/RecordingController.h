#pragma once

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <vector>

namespace engine {
class Camera;
}

namespace Fizzmoor::Common {

class SceneRecordingManager;

// The recording experiment: records cam1List on a fixed-interval clock at 20 frames per second,
// can switch to cam2List a quarter of the way through, stops the sound halfway and finishes into
// the Temp session folder. "AutoSwitchCamera", "PauseAudioRecording" and "FinishRecording" are
// scheduled by name in scaled game time, counted from StartRecording. Main thread.
class RecordingController : public engine::Component {
public:
    static constexpr int kFrameRate = 20;

    engine::Ref<SceneRecordingManager> recordingManager;
    std::vector<engine::Ref<engine::Camera>> cam1List;
    std::vector<engine::Ref<engine::Camera>> cam2List;
    bool shouldAutoStopRecording = false;
    // Seconds.
    float autoStopDuration = 10.0f;
    bool autoSwitchCamera = false;
    bool shouldAutoStartRecording = false;
    // Seconds of scaled game time after the start.
    float autoStartDelay = 5.0f;
    // The first camera set is the content.
    bool isRecordingCam1 = false;

    RecordingController();

    void StartRecording();
    void AutoSwitchCamera();
    void PauseRecording();
    void ResumeRecording();
    void PauseAudioRecording();
    void SwitchToCam1();
    void SwitchToCam2();
    void FinishRecording();

    void OnStarted() override;

private:
    engine::Task<void> AutoStart();
    engine::Task<void> Finish();
};

}  // namespace Fizzmoor::Common
