/*
 * Runs a recording to a timetable by sending commands to a SceneRecordingManager. A start hands
 * over the first camera set and, when automatic stopping is on, schedules the later steps by name;
 * each of them can also be called directly. The manager is looked up again at each step, and a
 * step that finds none does nothing, apart from the start, which logs an error.
 */
#include "media/recordingcontrol/RecordingController.h"

#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "foundation/util/RandomUtils.h"
#include "media/recordingcontrol/SceneRecordingManager.h"

namespace Fizzmoor::Common {

RecordingController::RecordingController() {
    // The names must match the strings that StartRecording passes to Invoke.
    RegisterInvokable("AutoSwitchCamera", [this] { AutoSwitchCamera(); });
    RegisterInvokable("PauseAudioRecording", [this] { PauseAudioRecording(); });
    RegisterInvokable("FinishRecording", [this] { FinishRecording(); });
}

void RecordingController::OnStarted() {
    if (shouldAutoStartRecording) AutoStart().Forget("RecordingController.AutoStart");
}

engine::Task<void> RecordingController::AutoStart() {
    // The token ties the wait to the component, so a controller destroyed during the delay does
    // not start a recording.
    co_await engine::Delay(autoStartDelay, destroyCancellationToken());
    StartRecording();
}

void RecordingController::StartRecording() {
    SceneRecordingManager* manager = recordingManager.get();
    if (!manager) {
        engine::LogError("RecordingController: no recording manager");
        return;
    }
    // Sets flag and cameras directly, because SwitchToCam1 returns early when the flag is already
    // true. The cameras go first, as the manager refuses to start without any.
    isRecordingCam1 = true;
    manager->SetContentCameras(cam1List);
    SceneRecordingManager::RecordingConfig config{SceneRecordingManager::RecordingConfig::RecordingMode::FixedTime,
                                                  kFrameRate};
    manager->StartRecordingIfNeeded(config);
    if (!shouldAutoStopRecording) return;
    // With the default of 10 s the cameras switch at 2.5 s, the sound stops at 5 s and the
    // recording ends at 10 s.
    if (autoSwitchCamera) Invoke("AutoSwitchCamera", autoStopDuration * 0.25);
    // The sound stops halfway: the mode is FixedTime.
    Invoke("PauseAudioRecording", autoStopDuration * 0.5);
    Invoke("FinishRecording", autoStopDuration);
}

void RecordingController::AutoSwitchCamera() {
    SceneRecordingManager* manager = recordingManager.get();
    if (!manager) return;
    // The pause and the resume are part of the switch: SetContentCameras only stores the new list,
    // and ResumeRecording is what hands it to the running recorder.
    manager->PauseRecording();
    SwitchToCam2();
    manager->ResumeRecording();
}

void RecordingController::PauseRecording() {
    if (SceneRecordingManager* manager = recordingManager.get()) manager->PauseRecording();
}

void RecordingController::ResumeRecording() {
    if (SceneRecordingManager* manager = recordingManager.get()) manager->ResumeRecording();
}

void RecordingController::PauseAudioRecording() {
    if (SceneRecordingManager* manager = recordingManager.get()) manager->PauseAudioRecording();
}

void RecordingController::SwitchToCam1() {
    if (isRecordingCam1) return;
    isRecordingCam1 = true;
    if (SceneRecordingManager* manager = recordingManager.get()) manager->SetContentCameras(cam1List);
}

void RecordingController::SwitchToCam2() {
    if (!isRecordingCam1) return;
    isRecordingCam1 = false;
    if (SceneRecordingManager* manager = recordingManager.get()) manager->SetContentCameras(cam2List);
}

void RecordingController::FinishRecording() { Finish().Forget("RecordingController.FinishRecording"); }

engine::Task<void> RecordingController::Finish() {
    SceneRecordingManager* manager = recordingManager.get();
    if (!manager) co_return;
    // The upload flag has no effect here, since the manager scans for uploads only when the
    // location is Upload.
    co_await manager->StopRecordingIfNeeded(Utils::RandomUtils::NewParseLocalId(10), SessionFileManager::Location::Temp,
                                            true);
}

}  // namespace Fizzmoor::Common
