#pragma once

#include "engine/async/Task.h"
#include "engine/core/Ref.h"
#include "media/recording/AspectRatioUtils.h"
#include "media/recording/RecordingConfig.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class AudioSource;
class Camera;
}  // namespace engine

namespace platform {
class AudioInput;
class CameraInput;
class IClock;
class MediaWriter;
}  // namespace platform

namespace Fizzmoor::Common {

class RollingMP4Recorder;

// Records what cameras show, with the game's sound, into one MP4 file per recording, through a
// rolling recorder that keeps only the recent stretch of a long session.
//
// Calling order: CreateAsync, StartRecording once, any number of PauseRecording followed by
// ResumeRecording, PauseAudioRecording at any time while recording, StopRecordingAsync once (a
// second stop fails). States: ready -> recording -> paused / audio-paused -> recording ... ->
// spent. Pictures are committed on the main thread once per engine frame (then skipFrame frames
// pass), sound on the engine's audio thread; encoding runs on the writers' own threads, never on
// the frame loop; a microphone's samples come on its service's thread. Everything here is called
// on the main thread.
class SceneRecorder {
public:
    enum class Quality : int32_t { P720 = 0, P360 = 1 };
    enum class AudioInputType : int32_t { Disabled = 0, Microphone = 1, CameraAudioListener = 2, AudioSource = 3 };

    // An audio capture device.
    struct MicrophoneDevice {
        std::string name;
        int32_t sampleRate = 0;
        int32_t channelCount = 0;
    };

    // Shared by all recorders: the device found on the first microphone recording (through
    // platform::IMicrophoneService); kept for later recordings and never cleared by them.
    static std::optional<MicrophoneDevice> microphoneDevice;

    Quality quality = Quality::P720;
    std::vector<engine::Ref<engine::Camera>> cameras;
    // After the fall-backs of creation.
    AudioInputType audioInputType = AudioInputType::Disabled;
    engine::Ref<engine::AudioSource> recordingAudioSource;
    std::shared_ptr<RollingMP4Recorder> recorder;
    // Set at creation, cleared by the stop.
    std::shared_ptr<platform::IClock> clock;
    std::unique_ptr<platform::CameraInput> cameraInput;
    std::unique_ptr<platform::AudioInput> audioInput;
    int32_t skipFrame = 0;

    // Settles the sound's source (falling back to none), the preset, the picture size and the
    // clock, and builds the rolling recorder. A quality, audio type or aspect ratio outside its
    // enumeration fails with std::logic_error, a recording mode with std::out_of_range.
    static engine::Task<std::shared_ptr<SceneRecorder>> CreateAsync(
        Quality quality, std::vector<engine::Ref<engine::Camera>> cameras, AspectRatioUtils::AspectRatio aspectRatio,
        AudioInputType audioInputType, engine::Ref<engine::AudioSource> recordingAudioSource, int32_t frameSkip,
        SceneRecordingManagerRecordingConfig config, int64_t recorderExpiryTime, int64_t recorderSpawnInterval);

    ~SceneRecorder();

    void StartRecording();
    void PauseRecording();
    void PauseAudioRecording();
    void ResumeRecording(std::vector<engine::Ref<engine::Camera>> cams);
    // Finishes the file off the main thread and moves it to `preferredFilePath` (its folder is
    // made when missing), or with none to "recording_yyyyMMdd_HHmmss_<quality>.mp4" in the
    // temporary cache folder; an existing file there fails the move. Completes on the main thread
    // with the final path. A failed move fails the task but keeps the finished file, which is
    // moved at the next upload scan or start (PendingRecordingMoves).
    engine::Task<std::string> StopRecordingAsync(std::optional<std::string> preferredFilePath);

    // Pictures dropped because encoding was behind, over the whole recording so far.
    int64_t droppedFrames() const;
    // A microphone recording's one-shot signal: the microphone delivered a buffer after the stop
    // had cleared the clock (nothing of it is recorded).
    bool microphoneDrained() const;
    // Writer settings, for the creation log line and tests.
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    float writerFrameRate() const { return frameRate_; }
    int32_t videoBitRate() const { return videoBitRate_; }
    int32_t audioBitRate() const { return audioBitRate_; }
    int32_t sampleRate() const { return sampleRate_; }
    int32_t channelCount() const { return channelCount_; }

private:
    // What the microphone callback shares with the recorder, under its own lock.
    struct MicrophoneRoute;

    SceneRecorder() = default;
    void AttachInputs();
    static std::shared_ptr<MicrophoneRoute> StartMicrophone(const MicrophoneDevice& device);

    std::shared_ptr<MicrophoneRoute> microphone_;

    int32_t width_ = 0;
    int32_t height_ = 0;
    float frameRate_ = 0.0f;
    int32_t videoBitRate_ = 0;
    int32_t audioBitRate_ = 0;
    int32_t sampleRate_ = 0;
    int32_t channelCount_ = 0;
};

}  // namespace Fizzmoor::Common
